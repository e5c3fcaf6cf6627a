// The room's chat in the match: a line typed here goes to every player through the chat's scene
// view, buffered, so players who join later read the room's earlier lines; the table shows the
// last seven. Offline the chat goes with the scene's start.
//
// The service holds every player to at most 10 lines in a burst and 2 a second after, and
// counts a line beyond that against the sender; the chat keeps well inside that on its own
// side (kBurstLines, then kLinesPerSecond, on the service's clock), so a player typing fast
// never breaks a rule: a line that would go too soon stays in the input.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/network.h"
#include "platform/ui.h"

class Chat : public dm::NetworkCallbacks {
 public:
  static constexpr int kMaxLines = 7;
  static constexpr double kBurstLines = 8;
  static constexpr double kLinesPerSecond = 1.5;

  dm::Ref<dm::ui::Table> chatLinesContent;
  dm::TemplateRef chatLinePrefab;

  // Sends the input's text as the local player's line; false (the text stays) when it is empty,
  // longer than the input lets through, not UTF-8, would go too soon, or there is no room or
  // no scene view to send it through.
  bool DoChat(dm::ui::InputField* input);
  // "RPCChat": a player's line, added under the table; the oldest beyond seven goes.
  void RPCChat(std::string nickname, std::string text);

  void OnCreate() override;

 private:
  bool TakeLine(double now);
  double tokens_ = kBurstLines;
  double last_ = 0;
  bool timed_ = false;
};
