/*
 * Opens the shared popups, keeps the register of open backgrounds and shows the coin count. When a
 * popup background is enabled, FixUiBorders enters itself in PopupManager's backGrounds, switches
 * the player camera off and picks a dim: the shared one for the first popup, its own for one
 * opened above it. Disabling takes the entry out again, and once the register is empty the shared
 * dim goes and the camera comes back. The classes reach each other through the static Instance
 * references, which can be empty and are tested before such use.
 */
#include "frontend/widgets/PopupManager.h"

#include <algorithm>

#include "frontend/widgets/TweenOnEnable.h"
#include "platform/localization.h"
#include "platform/sound.h"
#include "platform/vehicle.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"
#include "state/GameHooks.h"
#include "state/SessionData.h"

dm::Ref<PopupManager> PopupManager::Instance;
dm::Ref<BackGround> BackGround::Instance;
dm::Ref<TweenCoin> TweenCoin::Instance;
dm::Ref<TopPanel> TopPanel::Instance;

namespace {
void ForgetPopups() {
  PopupManager::Instance.reset();
  BackGround::Instance.reset();
  TweenCoin::Instance.reset();
  TopPanel::Instance.reset();
}
// A new engine starts without the last run's popups.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetPopups), true);

void Replay(dm::GameObject* go) {
  if (!go) return;
  if (auto* fade = go->GetComponent<dm::ui::TweenAlpha>()) {
    fade->PlayForward();
    fade->ResetToBeginning();
  }
}
}  // namespace

// --- No-internet popup ------------------------------------------------------------------------

void NoInternetPopup::Show(std::function<void()> cb) {
  // A call without a callback leaves an earlier one waiting for the next close.
  if (cb) onHide = std::move(cb);
  if (popup) popup->SetActive(true);
}

void NoInternetPopup::Hide() {
  // Taken before it runs, so a callback that opens the popup again keeps its own callback.
  auto cb = std::move(onHide);
  // A moved-from std::function is left in an unspecified state, so it is emptied by hand to keep
  // the callback from running twice.
  onHide = nullptr;
  if (cb) cb();
  if (popup) popup->SetActive(false);
}

void NoInternetPopup::Reconnect() {
  if (GameData::CheckInternetAvailability()) Hide();
}

// --- Popup manager ----------------------------------------------------------------------------

void PopupManager::OnCreate() {
  Instance = this;
  // The game state opens its failure popups through these; without a popup hub they say so.
  GameHooks::openFailurePopup = [](const std::string& key) {
    // Instance is read at each call, not captured, so a hook that outlives the hub answers false
    // instead of reaching a dead object.
    if (!Instance) return false;
    Instance->ShowUnSuccess(dm::Texts::Get(key));
    return true;
  };
  GameHooks::openNoInternetPopup = [] {
    if (!Instance) return false;
    Instance->ShowNoInternet();
    return true;
  };
  GameHooks::showConnectingPopup = [](bool show) {
    if (!Instance) return false;
    if (Instance->connectPopup) Instance->connectPopup->SetActive(show);
    return true;
  };
}

void PopupManager::ShowBuySuccess() {
  if (buySuccessPopup) buySuccessPopup->SetActive(true);
  dm::Sound::PlayUISound("UI_shop_success_purchase", 1);
  Replay(buySuccessPopup.get());
}

void PopupManager::ShowUnSuccess(const std::string& s) {
  if (unSuccessPopup) unSuccessPopup->SetActive(true);
  dm::Sound::PlayUISound("UI_error", 1);
  Replay(unSuccessPopup.get());
  if (!s.empty() && unSuccessTxt) unSuccessTxt->text = s;
}

void PopupManager::ShowNoInternet() {
  ShowUnSuccess(dm::Texts::Get("no_connection"));
  if (noInternetPopup) noInternetPopup->gameObject()->SetActive(true);
}

// --- Shared dim -------------------------------------------------------------------------------

void BackGround::OnCreate() {
  // Read before Instance is set: the first one goes under panel, one made while it exists goes
  // under noPanel.
  bool shared = !Instance;
  if (shared) Instance = this;
  dm::GameObject* parent = shared ? panel.get() : noPanel.get();
  if (myPopup && parent) myPopup->transform().SetParent(&parent->transform());
  if (overrideTweenTime)
    for (auto& t : tweeners)
      if (t) t->duration = tweenTime;
}

void BackGround::Show(bool isTween) {
  if (myPopup) myPopup->SetActive(true);
  if (!isTween) return;
  for (auto& t : tweeners)
    if (t) EnterTween(*t);
}

void BackGround::Hide(bool isTween) {
  if (myPopup) myPopup->SetActive(false);
  if (!isTween) return;
  for (auto& t : tweeners)
    if (t) t->Toggle();
}

void BackGround::TweenBack() {
  for (auto& t : tweeners)
    if (t) t->Toggle();
}

void BackGround::UpdateOpened() {
  // The count follows the register at once: a popup closed and another opened in the same
  // frame must still find itself the only one open. The check one frame later stays for
  // changes made while the frame finishes.
  if (PopupManager::Instance)
    openedTotal = static_cast<int>(PopupManager::Instance->backGrounds.size());
  if (gameObject()->activeInHierarchy()) StartRoutine(RecountNextFrame());
}

dm::Routine BackGround::RecountNextFrame() {
  co_await dm::NextFrame();
  if (PopupManager::Instance)
    openedTotal = static_cast<int>(PopupManager::Instance->backGrounds.size());
}

// --- Popup backgrounds ------------------------------------------------------------------------

int FixUiBorders::ScreenSpanWidth() {
  int h = dm::Screen::height();
  // Multiplied before dividing to keep the fraction: 1920 x 1080 gives 1344000 / 1080 = 1244,
  // while dividing first would cut 1920 / 1080 to 1 and give 700.
  return h == 0 ? 0 : dm::Screen::width() * 700 / h;
}

dm::Camera* FixUiBorders::PlayerCamera() {
  dm::VehicleSceneManager* scene = dm::VehicleSceneManager::Instance();
  if (!scene || scene->IsDestroying() || !scene->activePlayerCamera) return nullptr;
  return scene->activePlayerCamera->actualCamera.get();
}

void FixUiBorders::FitWidth() {
  if (sprite) sprite->width = static_cast<float>(ScreenSpanWidth());
}

void FixUiBorders::OnCreate() {
  sprite = GetComponent<dm::ui::Widget>();
  if (enabled()) FitWidth();
  bg = GetComponent<BackGround>();
}

void FixUiBorders::OnStart() {
  FitWidth();
}

// Asked on enable and again on disable, so the name and ignoreBG must not change while the popup
// is open, or its entry would stay in the register.
bool FixUiBorders::Registers() const {
  return !ignoreBG && PopupManager::Instance && name().find("BackGround") != std::string::npos;
}

void FixUiBorders::OnEnable() {
  if (!Registers()) return;
  PopupManager::Instance->backGrounds.push_back(this);
  if (dm::Camera* cam = PlayerCamera()) cam->SetEnabled(false);
  // Counted before ShowBG reads it: from 0 it becomes 1 and the shared dim tweens in; a second
  // popup makes it 2 and gets its own bg without a tween.
  if (BackGround::Instance) ++BackGround::Instance->openedTotal;
  ShowBG();
}

void FixUiBorders::OnDisable() {
  if (!Registers()) return;
  auto& reg = PopupManager::Instance->backGrounds;
  // Also drops entries whose object is gone, since one left behind would keep the register from
  // emptying and the camera off.
  std::erase_if(reg, [this](const dm::Ref<FixUiBorders>& r) { return !r || r.get() == this; });
  if (reg.empty())
    if (dm::Camera* cam = PlayerCamera()) cam->SetEnabled(true);
  HideBG();
}

void FixUiBorders::ShowBG() {
  if (BackGround::Instance && BackGround::Instance->openedTotal <= 1) {
    BackGround::Instance->Show(true);
    return;
  }
  if (bg) bg->Show(false);
}

void FixUiBorders::HideBG() {
  // Relies on OnDisable having taken this one out first. With two open, closing one leaves the
  // shared dim up, and UpdateOpened brings the count from 2 to 1.
  bool empty = !PopupManager::Instance || PopupManager::Instance->backGrounds.empty();
  if (empty && BackGround::Instance) BackGround::Instance->Hide(false);
  if (bg) bg->Hide(false);
  if (BackGround::Instance) BackGround::Instance->UpdateOpened();
}

// --- Coin effect and counter ------------------------------------------------------------------

void TweenCoin::TweenFromPos(const dm::Transform& start, float duration) {
  if (!coin) return;
  if (auto* fade = coin->GetComponent<dm::ui::TweenAlpha>()) {
    fade->duration = duration;
    fade->PlayForward();
    fade->ResetToBeginning();
  }
  // The anchor moves before the flight is started below, so the coin sets off from the given
  // position.
  if (from) from->transform().SetPosition(start.position());
  if (auto* fly = coin->GetComponent<dm::ui::TweenTransform>()) {
    fly->duration = duration;
    fly->PlayForward();
    fly->ResetToBeginning();
  }
}

void CoinsCounter::OnEnable() {
  // The first counter on show makes the wallet: a counter shown before anything paid or spent
  // must still hear the run's first coins.
  CurrencyManager* wallet = CurrencyManager::Instance();
  // Drops an earlier subscription first, so enabling twice does not leave two listeners.
  Unsubscribe();
  wallet_ = wallet;
  token_ = wallet->OnCoinsChanged.Add(this, [this](int v) { UpdateAmount(v); });
  UpdateAmount(wallet->coins);
}

void CoinsCounter::OnStart() {
  UpdateAmount(CurrencyManager::Instance()->coins);
  SessionData* session = SessionData::Instance();
  SetPrem(session->isPrem || session->isX2cash);
}

// May run twice, from OnDisable and then OnDestroy: the second time wallet_ is empty, the cast
// gives null and nothing is removed. The stored wallet is the one that issued token_, so the token
// goes back to the right event.
void CoinsCounter::Unsubscribe() {
  if (auto* wallet = dynamic_cast<CurrencyManager*>(wallet_.get()))
    wallet->OnCoinsChanged.Remove(token_);
  wallet_.reset();
  token_ = 0;
}

void CoinsCounter::OnDisable() {
  Unsubscribe();
}
void CoinsCounter::OnDestroy() {
  Unsubscribe();
}

void CoinsCounter::UpdateAmount(int value) {
  if (coinsAmount) coinsAmount->text = std::to_string(value);
}

void CoinsCounter::SetPrem(bool f) {
  if (premBadge) premBadge->SetActive(f);
}
