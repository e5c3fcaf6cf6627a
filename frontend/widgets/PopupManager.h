// The shared feedback of the screens: the purchase success popup, the failure popup with its
// text, the no-internet popup, the register of open popup backgrounds and the shared dim.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/ui.h"

class FixUiBorders;
class BackGround;
class ButtonProfile;

class NoInternetPopup : public dm::Component {
 public:
  dm::Ref<dm::GameObject> popup;
  std::function<void()> onHide;  // run once, when the popup next closes

  void Show(std::function<void()> onHide = nullptr);
  // Bound to the popup's close button.
  void Hide();
  // Screen handler of the reconnect button: closes only once the device is online.
  void Reconnect();
};

class PopupManager : public dm::Component {
 public:
  static dm::Ref<PopupManager> Instance;

  dm::Ref<dm::GameObject> buySuccessPopup;
  dm::Ref<dm::GameObject> unSuccessPopup;
  dm::Ref<dm::ui::Label> unSuccessTxt;
  dm::Ref<NoInternetPopup> noInternetPopup;
  dm::Ref<dm::GameObject> connectPopup;
  // The open popup backgrounds, in opening order.
  std::vector<dm::Ref<FixUiBorders>> backGrounds;

  void ShowBuySuccess();
  // An empty text keeps the text shown last.
  void ShowUnSuccess(const std::string& s);
  void ShowNoInternet();

  void OnCreate() override;
};

// The dim layer behind popups; the first one made in a scene is the shared dim.
class BackGround : public dm::Component {
 public:
  static dm::Ref<BackGround> Instance;

  dm::Ref<dm::GameObject> myPopup;
  std::vector<dm::Ref<dm::ui::Tweener>> tweeners;
  dm::Ref<dm::GameObject> noPanel;
  dm::Ref<dm::GameObject> panel;
  bool overrideTweenTime = true;
  float tweenTime = 0.3f;
  int openedTotal = 0;

  void Show(bool isTween);
  void Hide(bool isTween);
  // Plays the entrance backwards.
  void TweenBack();
  // Re-counts the open popups from the register.
  void UpdateOpened();

  void OnCreate() override;

 private:
  dm::Routine RecountNextFrame();
};

// On every popup background (and other full-width widgets): spans the screen, and keeps the
// register, the shared dim and the player's 3D camera in step with the open popups.
class FixUiBorders : public dm::Component {
 public:
  dm::Ref<dm::ui::Widget> sprite;
  dm::Ref<BackGround> bg;
  bool ignoreBG = false;

  // The 3D camera of the vehicle kit's active player camera, when the scene has one.
  static dm::Camera* PlayerCamera();
  // Screen width x 700 / screen height, in whole units (0 for a zero height).
  static int ScreenSpanWidth();

  void ShowBG();
  void HideBG();

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool Registers() const;
  void FitWidth();
};

// The flying coin of a collected reward.
class TweenCoin : public dm::Component {
 public:
  static dm::Ref<TweenCoin> Instance;
  dm::Ref<dm::GameObject> coin;  // carries an alpha tween and a transform tween
  dm::Ref<dm::GameObject> from;  // the transform tween's start anchor

  void TweenFromPos(const dm::Transform& from, float duration);
  void OnCreate() override { Instance = this; }
};

// A coin count that follows the wallet.
class CoinsCounter : public dm::Component {
 public:
  dm::Ref<dm::ui::Label> coinsAmount;
  dm::Ref<dm::GameObject> premBadge;

  void UpdateAmount(int value);
  void SetPrem(bool f);

  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();
  dm::EventToken token_ = 0;
  dm::Ref<dm::Component> wallet_;
};

// The menu's top bar.
class TopPanel : public dm::Component {
 public:
  static dm::Ref<TopPanel> Instance;
  dm::Ref<ButtonProfile> profile;  // the profile widget
  dm::Ref<CoinsCounter> coins;
  void OnCreate() override { Instance = this; }
};
