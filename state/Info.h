// Shop-item catalogue entries: the base entry and the avatar and customisation entries.
#pragma once

#include <string>

#include "platform/engine.h"

// The price kinds of a shop item's lock; an item of kind 8 is unlocked from the start.
enum class PriceType {
  Coins = 0,
  Ads = 1,
  Stars = 2,
  Vip = 3,
  Daily = 4,
  Gift = 5,
  Crystals = 6,
  Rate = 7,
  Unlocked = 8,
  Lootbox = 9,
  Level = 10
};

struct Info {
  bool isFree = false;
  bool isUnlocked = false;
  std::string shopIcon;  // picture resource name
  PriceType priceType = PriceType::Coins;
  int price = 0;
  int priceAds = 1;
  std::string descriptionName;
  std::string analythicName;
  std::string prefsName;

  virtual ~Info() = default;
  // Reads the shared fields; every one is optional and keeps its default.
  void ReadInfo(const dm::DataReader& r);
};

struct AvaInfo : Info {
  int levelNeed = 0;
};

struct CustomizeInfo : Info {
  int id = 0;
};
