/*
 * Takes the pending text key, which also clears it, and shows it by popup or else as an alert.
 */
#include "state/LoadFailureNotice.h"

#include "platform/localization.h"
#include "state/GameData.h"
#include "state/GameHooks.h"

void LoadFailureNotice::OnStart() {
  auto key = GameData::TakeLoadFailure();
  if (!key) return;
  if (!(GameHooks::openFailurePopup && GameHooks::openFailurePopup(*key)))
    dm::Log::Alert(dm::Texts::Get(*key));
  told = true;
}
