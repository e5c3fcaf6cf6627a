// The match's pop-up notices as the match's own logic raises them (a gate passed, a bot finished,
// a car wrecked).
// The notices stand on the match, so the match declares this and the HUD's notices
// (InGameNotifications) fill it in.
#pragma once

#include <string>

#include "platform/engine.h"

class MatchNotices : public dm::Component {
 public:
  // The scene's notices, set when they are created.
  static dm::Ref<MatchNotices> Current;

  // The common one-line notice.
  virtual void ShowCommon(const std::string& s) = 0;
  // A car was wrecked: "who has been destroyed", "... by" the attacker when there is one.
  virtual void ShowDestroyed(const std::string& who, const std::string& by) = 0;
};
