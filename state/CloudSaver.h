// The cloud-save screen. The record has no cloud copy, so its handlers do nothing; the screen's
// labels stay as authored.
#pragma once

#include <string>

#include "platform/engine.h"

class CloudSaver : public dm::Component {
 public:
  std::string oldDate, oldLevelTxt, oldExpTxt, oldMoneyTxt;
  std::string newDateTxt, newLevelTxt, newExpTxt, newMoneyTxt;

  void Init() {}
  void BtnUpload() {}
  void BtnDownload() {}
};
