// The match's pop-up notices as the match's own logic raises them (a gate passed, a bot finished).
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
  // The player's kills so far and the coins the last one paid.
  virtual void ShowKills(int /*amount*/, int /*reward*/) {}
  // A car destroyed, by another (empty when nobody is known).
  virtual void ShowDestroyed(const std::string& /*who*/, const std::string& /*by*/) {}
  // A free-ride coin collected: the "collected n/all" text and the coins it paid.
  virtual void ShowCoins(const std::string& /*total*/, int /*reward*/) {}
};
