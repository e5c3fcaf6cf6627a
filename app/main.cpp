// dentmoor: the game.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/options.h"
#include "content/content.h"
#include "platform/engine.h"

namespace {

// Printed verbatim by fputs, so the text is not a format string. Nothing derives its numbers from
// the code: the 1280x720 default has to agree with DisplayOptions, and the 2 to 8 players with the
// check in RunOnlineSession, or the help and the game disagree. --stage and --race count from 0,
// while the scripted menu run announces them from 1: --stage 0 --race 2 is told as stage 1, race
// 3.
const char* kUsage =
    "usage: dentmoor [options]\n"
    "\n"
    "Runs Dentmoor. On a desktop it opens a 1280x720 window (keys: arrows or WASD drive and\n"
    "steer, space hand brake, shift nitro, R reset the car, C change the camera, Esc pause; the\n"
    "mouse acts on the menus). Without a display (or with --headless) the game runs on a\n"
    "virtual clock with no picture and no sound.\n"
    "\n"
    "options:\n"
    "  --help              show this text and exit\n"
    "  --headless          virtual clock, null renderer and audio\n"
    "  --verbose           keep the game's log on (it is switched off once the game starts)\n"
    "  --seconds N         stop after N seconds of game time (at most 10000000); with --mode,\n"
    "                      the scripted match ends after that much game time\n"
    "  --seed N            seed of the game's random source, 0 to 18446744073709551615\n"
    "                      (default 1)\n"
    "  --data-dir DIR      folder for saved data (default $XDG_DATA_HOME/dentmoor)\n"
    "  --profile NAME      player profile inside the data folder (default 'default')\n"
    "  --content-dir DIR   folder of the authored content (default: 'content' beside the\n"
    "                      program)\n"
    "  --set KEY=VALUE     a setting (device facts, kit behaviour, links); may repeat.\n"
    "                      --set save.key=<64 hex digits> gives the record key\n"
    "\n"
    "pictures without a display (virtual clock, drawn offscreen with Mesa's OSMesa):\n"
    "  --offscreen         draw every frame offscreen\n"
    "  --shot FILE.png     write the frame at --shot-at as a PNG (then draw no more)\n"
    "  --shot-at SECONDS   game time of the shot (default: the first frame)\n"
    "  --size WxH          picture or window size (default 1280x720)\n"
    "\n"
    "a scripted match (headless runs): from the menu into one offline match, printing the\n"
    "countdown, laps, places, the finish and the results, then the saved record:\n"
    "  --mode MODE         race, derby or freeride\n"
    "  --stage N           stage of the mode, from 0 (default 0)\n"
    "  --race N            race (map) of the stage, from 0 (default 0)\n"
    "  --autopilot         the vehicle kit's AI drives the player's car (without it nobody\n"
    "                      drives in a headless run)\n"
    "  --online            play the match online instead: join an open room of that map from\n"
    "                      the lobby or make one, wait for it to fill, play it to its end\n"
    "                      (the service is the setting net.server); a free ride (--race is\n"
    "                      its zone) lasts --seconds from its start, 120 without it\n"
    "  --players N         the room's size when this run makes it, 2 to 8 (default 2)\n"
    "\n"
    "exit status: 0 done, 1 the run failed (the data folder or content can't be used, the\n"
    "game never reached the menu, the match never reached its results), 2 bad options\n";

}  // namespace

// Settles the options before the game is started: a failed parse or a request for help ends here,
// and only a good set of options reaches RunGame. The exit statuses are the ones kUsage lists at
// its end, so the two change together.
int main(int argc, char** argv) {
  AppOptions opt;
  std::string error;
  // A failed parse ends with status 2, which lets a script tell bad options from a failed run,
  // listed as 1.
  if (!ParseAppOptions(argc, argv, opt, error)) {
    std::fprintf(stderr, "dentmoor: %s (try --help)\n", error.c_str());
    return 2;
  }
  // Reached only after a successful parse, so a parse that fails gives 2 even with --help on the
  // line. The text goes to stdout because it was asked for, while errors go to stderr.
  if (opt.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The result becomes the exit status unchanged, so what RunGame returns has to keep to the usage
  // text.
  return RunGame(opt);
}
