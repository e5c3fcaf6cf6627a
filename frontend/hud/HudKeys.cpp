#include "frontend/hud/HudKeys.h"

#include "frontend/widgets/CustomButton.h"

namespace {
// A tap on the button as the player makes it, when the button can be seen.
bool Press(const dm::Ref<CustomButton>& b) {
  CustomButton* button = b.get();
  if (!button || !button->isActiveAndEnabled()) return false;
  button->OnClick();
  return true;
}
}  // namespace

void HudKeys::OnUpdate() {
  if (dm::Input::GetKeyDown("r")) Press(reset);
  if (dm::Input::GetKeyDown("c")) Press(camera);
  if (dm::Input::GetKeyDown("escape")) {
    if (!Press(closePhoto) && !Press(resume)) Press(pause);
  }
}
