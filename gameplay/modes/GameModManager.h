// The match's bootstrap: works out the mode, stage and race from the session (or the room),
// creates the one mode manager, and is the entry point for the start tap, the manual reset and
// the bots' names. Instance being set means a match is running.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class BotNameGenerator {
 public:
  struct NamesList {
    std::vector<std::string> names;
  };
  // "Texts/NamesList", read on first use and kept.
  static NamesList& CurrentNamesList();
  static std::string GetRandomName();
  // nbNames entries from distinct positions; std::runtime_error when the list is shorter.
  static std::vector<std::string> GetRandomNames(int nbNames);
  // Forgets the cached list (tests).
  static void Forget();
};

class GameModManager : public dm::Component {
 public:
  static dm::Ref<GameModManager> Instance;
  std::vector<std::string> botNames;

  void TapToStarted();
  void RespawnCar();
  std::string GetName();
  void CreateNamesForBots();

  // Developer handlers.
  void Win3stars();
  void Win2stars();
  void Win1stars();
  void LoseWreck();

  // "Single_Race", "Multi_Derby", ...
  static std::string ModeName();

  void OnCreate() override;
  void OnStart() override;

 private:
  void ResolveMode();
  void WinStars(int stars);
};
