// The part of a car template that learns which catalogue car it was loaded for (the car's stats):
// GameData::LoadCarPrefab hands the entry to every car made from the template it returns. The
// stats are the match's, above the game state, so the state declares what it hands over here.
#pragma once

#include "platform/engine.h"
#include "state/CarInfo.h"

class CarEntryHolder : public dm::Component {
 public:
  virtual void SetCatalogueEntry(const Quorvel::CarInfo& entry) = 0;
};
