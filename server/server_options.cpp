/*
 * Turns the command-line words into a ServerOptions in one pass from left to right, an option that
 * takes a value consuming the word after it. Parsing stops at the first bad option, and by then
 * the earlier ones are already written into the caller's struct. A repeated option overwrites its
 * earlier value, and --help just sets a flag while parsing goes on.
 */
#include "server/server_options.h"

namespace rooms {

const char* kServerUsage =
    "usage: dentmoor-rooms [options]\n"
    "\n"
    "Runs Dentmoor's room service: the lobby, the rooms and their traffic, with the service as\n"
    "the match's referee. It logs to stderr and ends cleanly on SIGTERM or SIGINT.\n"
    "\n"
    "options:\n"
    "  --help               show this text and exit\n"
    "  --port N             UDP port, 0 to 65535 (default 5055; 0 takes a free port, which\n"
    "                       the first log line names)\n"
    "  --directory URL      share one lobby with other processes of the service through\n"
    "                       Redis: redis://HOST:PORT (default: this process alone)\n"
    "  --public-host HOST   the address clients reach this process by, handed to clients of\n"
    "                       the other processes that join a room here (default 127.0.0.1)\n"
    "  --content-dir DIR    the game's content, for the maps and cars a room may name\n"
    "                       (default: 'content' beside the program)\n"
    "\n"
    "exit status: 0 stopped by a signal, 1 the service could not start (port, directory or\n"
    "content), 2 bad options\n";

namespace {
bool ParsePort(const std::string& s, uint16_t* port) {
  // Five digits at most keep v at 99999 or below, so it cannot overflow before the range check.
  // "00080" reads as 80, while "000080" is refused for its length.
  if (s.empty() || s.size() > 5) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > 65535) return false;
  *port = static_cast<uint16_t>(v);
  return true;
}
}  // namespace

bool ParseServerOptions(const std::vector<std::string>& args, ServerOptions* out,
                        std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so the loop's own ++i then steps past it. The word is taken as it
    // stands: "--port --help" hands "--help" to ParsePort, which refuses it.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        *error = a + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      out->help = true;
    } else if (a == "--port") {
      const std::string* v = value("a port number");
      if (!v) return false;
      if (!ParsePort(*v, &out->config.port)) {
        *error = "--port needs a number from 0 to 65535, not '" + *v + "'";
        return false;
      }
    } else if (a == "--directory") {
      const std::string* v = value("redis://HOST:PORT");
      if (!v) return false;
      std::string why;
      // Only success or failure matters here: what is stored is the text of the address, not the
      // directory made from it.
      if (!MakeRedisDirectory(*v, &why)) {
        *error = "--directory: " + why;
        return false;
      }
      out->directory = *v;
    } else if (a == "--public-host") {
      const std::string* v = value("a host name or address");
      if (!v) return false;
      if (v->empty()) {
        *error = "--public-host needs a host name or address";
        return false;
      }
      out->config.publicHost = *v;
    } else if (a == "--content-dir") {
      const std::string* v = value("a folder");
      if (!v) return false;
      // An empty value is let through, since an empty contentDir already means the folder beside
      // the program.
      out->contentDir = *v;
    } else {
      *error = "unknown option '" + a + "'";
      return false;
    }
  }
  return true;
}

}  // namespace rooms
