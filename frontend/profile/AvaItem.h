// One avatar of the profile popup's list: owned, for sale through its lock, or given at a level.
#pragma once

#include "frontend/widgets/Item.h"
#include "platform/engine.h"

class ProfileManager;

class AvaItem : public Item {
 public:
  dm::Ref<ProfileManager> profileManager;

  // Owned from the record, then the shared free rules.
  void ResetStart() override;
  // Owned in the record and stored; bought while shown, it becomes the chosen avatar.
  void Unlock() override;
  void OnClick() override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void AfterOwnUnlock();
  dm::EventToken token_ = 0;
  bool wasLocked_ = false;
};
