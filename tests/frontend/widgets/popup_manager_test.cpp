// The popups: the shared dim over stacked popups, the failure and no-internet popups, the coin
// counters and the coin effect.
#include "frontend/widgets/PopupManager.h"
#include "platform/camera.h"
#include "state/CurrencyManager.h"
#include "state/SessionData.h"
#include "tests/frontend/widgets/widgets_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

class PopupManagerTest : public dmtest::WidgetsScreen {
 protected:
  PopupManager& pm() { return *PopupManager::Instance; }
  size_t Registered() { return pm().backGrounds.size(); }
  bool DimShown() { return drv::Visible("UI/Popups/DimVisual"); }
  bool CameraOn() { return drv::Get<Camera>("PlayerCamera")->enabled(); }
};

TEST_F(PopupManagerTest, SharedDimCountsStackedPopups) {
  ASSERT_TRUE(BackGround::Instance);
  EXPECT_EQ(BackGround::Instance->gameObject()->name, "Dim");  // the first one made
  EXPECT_FALSE(DimShown());
  EXPECT_TRUE(CameraOn());

  pm().ShowBuySuccess();
  EXPECT_EQ(Registered(), 1u);
  EXPECT_EQ(BackGround::Instance->openedTotal, 1);
  EXPECT_TRUE(DimShown());
  EXPECT_FALSE(CameraOn());

  // A second popup over the first shows its own dim, not a second shared one.
  pm().ShowUnSuccess("");
  EXPECT_EQ(Registered(), 2u);
  EXPECT_TRUE(DimShown());
  EXPECT_TRUE(drv::Visible("UI/Popups/UnSuccess/BackGround/OwnDim"));
  EXPECT_EQ(
      drv::Find("UI/Popups/UnSuccess/BackGround/OwnDim")->transform().parent()->gameObject()->name,
      "BackGround");

  // Closing the second keeps the shared dim and the camera off.
  ASSERT_TRUE(drv::Tap("UI/Popups/UnSuccess/BtnOk"));
  Frames(11);
  EXPECT_FALSE(drv::Visible("UI/Popups/UnSuccess"));
  EXPECT_EQ(Registered(), 1u);
  EXPECT_TRUE(DimShown());
  EXPECT_FALSE(CameraOn());
  EXPECT_EQ(BackGround::Instance->openedTotal, 1);

  // Closing the last hides the dim and switches the camera back on.
  ASSERT_TRUE(drv::Tap("UI/Popups/BuySuccess/BtnOk"));
  Frames(11);
  EXPECT_EQ(Registered(), 0u);
  EXPECT_FALSE(DimShown());
  EXPECT_TRUE(CameraOn());
  Frames(1);
  EXPECT_EQ(BackGround::Instance->openedTotal, 0);
}

TEST_F(PopupManagerTest, PopupClosedAndAnotherOpenedInOneFrameStillGetsTheDim) {
  pm().ShowBuySuccess();
  Frames(2);
  drv::Find("UI/Popups/BuySuccess")->SetActive(false);
  pm().ShowUnSuccess("x");  // same frame
  EXPECT_EQ(Registered(), 1u);
  EXPECT_TRUE(DimShown());
  EXPECT_FALSE(drv::Visible("UI/Popups/UnSuccess/BackGround/OwnDim"));
  EXPECT_FALSE(CameraOn());
}

TEST_F(PopupManagerTest, BackgroundsThatDoNotRegisterLeaveDimAndCameraAlone) {
  struct Case {
    const char* name;
    bool ignore;
  };
  for (Case c : {Case{"Backdrop", false}, Case{"BackGroundWide", true}}) {
    SCOPED_TRACE(c.name);
    GameObject* go = CreateObject(c.name, &drv::Find("UI/Popups")->transform());
    go->SetActive(false);
    go->AddComponent<ui::Sprite>();
    go->AddComponent<FixUiBorders>()->ignoreBG = c.ignore;
    go->SetActive(true);
    EXPECT_EQ(Registered(), 0u);
    EXPECT_FALSE(DimShown());
    EXPECT_TRUE(CameraOn());
    go->SetActive(false);
    EXPECT_EQ(Registered(), 0u);
  }
}

TEST_F(PopupManagerTest, FailurePopupTextsAndSounds) {
  pm().ShowUnSuccess("First");
  EXPECT_TRUE(SoundPlayed("UI_error"));
  EXPECT_EQ(drv::Text("UI/Popups/UnSuccess/Text"), "First");
  pm().ShowUnSuccess("");
  EXPECT_EQ(drv::Text("UI/Popups/UnSuccess/Text"), "First");  // empty keeps the old text

  // The game state opens it through its hook with a text key.
  ASSERT_TRUE(GameHooks::openFailurePopup);
  EXPECT_TRUE(GameHooks::openFailurePopup("not_enough"));
  EXPECT_EQ(drv::Text("UI/Popups/UnSuccess/Text"), "Not enough coins");

  pm().ShowBuySuccess();
  EXPECT_TRUE(SoundPlayed("UI_shop_success_purchase"));
  EXPECT_TRUE(drv::Visible("UI/Popups/BuySuccess"));
  EXPECT_FLOAT_EQ(drv::Alpha("UI/Popups/BuySuccess/BackGround"), 0);  // its fade starts
  Frames(60);
  EXPECT_FLOAT_EQ(drv::Alpha("UI/Popups/BuySuccess/BackGround"), 1);

  // Without a popup hub in the scene the hooks say so.
  Destroy(pm().gameObject());
  Frames(1);
  EXPECT_FALSE(GameHooks::openFailurePopup("not_enough"));
  EXPECT_FALSE(GameHooks::openNoInternetPopup());
}

TEST_F(PopupManagerTest, NoInternetPopupStaysUntilOnlineAndRunsItsCallbackOnce) {
  Settings::Set("device.internet", "none");
  int hidden = 0, replaced = 0;
  auto* popup = drv::Get<NoInternetPopup>("UI/Popups/NoInternet");
  pm().ShowNoInternet();
  EXPECT_EQ(drv::Text("UI/Popups/UnSuccess/Text"), "No connection");
  EXPECT_TRUE(drv::Visible("UI/Popups/NoInternet"));
  popup->Show([&] { ++replaced; });
  popup->Show([&] { ++hidden; });  // replaces the first
  popup->Show();                   // none given: keeps it

  ASSERT_TRUE(drv::Tap("UI/Popups/NoInternet/BtnReconnect"));
  Frames(11);
  EXPECT_TRUE(drv::Visible("UI/Popups/NoInternet"));
  EXPECT_EQ(hidden, 0);

  Settings::Set("device.internet", "lan");
  ASSERT_TRUE(drv::Tap("UI/Popups/NoInternet/BtnReconnect"));
  Frames(11);
  EXPECT_FALSE(drv::Visible("UI/Popups/NoInternet"));
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(replaced, 0);
  popup->Show();
  popup->Hide();
  EXPECT_EQ(hidden, 1);
}

TEST_F(PopupManagerTest, CoinCounterOnShowFromTheSceneStartFollowsTheFirstCoins) {
  // The top bar's counter was shown with the scene, before anything paid or spent: the first
  // coins of the run still reach it, and it showed the record's balance from the start.
  auto* counter = drv::Get<CoinsCounter>("UI/TopPanel/Coins");
  ASSERT_TRUE(counter->gameObject()->activeInHierarchy());
  EXPECT_EQ(drv::Text("UI/TopPanel/Coins/Amount"), std::to_string(GameData::Money()));
  CurrencyManager::Instance()->AddCoins(250);
  EXPECT_EQ(drv::Text("UI/TopPanel/Coins/Amount"), std::to_string(GameData::Money()));
  EXPECT_EQ(GameData::Money(), CurrencyManager::Instance()->coins);
  CurrencyManager::Instance()->SpendCoins(100);
  EXPECT_EQ(drv::Text("UI/TopPanel/Coins/Amount"),
            std::to_string(CurrencyManager::Instance()->coins));
}

TEST_F(PopupManagerTest, CoinCounterFollowsTheWalletWhileShown) {
  CurrencyManager* wallet = CurrencyManager::Instance();
  auto* counter = drv::Get<CoinsCounter>("UI/TopPanel/Coins");
  // Hidden and shown again, it follows the wallet.
  counter->gameObject()->SetActive(false);
  counter->gameObject()->SetActive(true);
  wallet->AddCoins(250);
  EXPECT_EQ(drv::Text("UI/TopPanel/Coins/Amount"), std::to_string(wallet->coins));
  int shown = wallet->coins;
  counter->gameObject()->SetActive(false);
  wallet->AddCoins(50);
  EXPECT_EQ(drv::Text("UI/TopPanel/Coins/Amount"), std::to_string(shown));
  counter->gameObject()->SetActive(true);
  EXPECT_EQ(drv::Text("UI/TopPanel/Coins/Amount"), std::to_string(wallet->coins));

  // The premium badge on its first frame: the premium car or the cash booster.
  for (auto [prem, x2, want] :
       {std::tuple{false, false, false}, {true, false, true}, {false, true, true}}) {
    SessionData::Instance()->isPrem = prem;
    SessionData::Instance()->isX2cash = x2;
    GameObject* go = CreateObject("Counter", &drv::Find("UI")->transform());
    auto* c = go->AddComponent<CoinsCounter>();
    c->premBadge = CreateObject("Badge", &go->transform());
    c->coinsAmount = go->AddComponent<ui::Label>();
    Frames(1);
    EXPECT_EQ(c->premBadge->activeSelf(), want);
    EXPECT_EQ(c->coinsAmount->text, std::to_string(wallet->coins));
  }
}

TEST_F(PopupManagerTest, CoinEffectStartsAtTheGivenButton) {
  GameObject* button = CreateObject("Collect", &drv::Find("UI")->transform());
  button->transform().SetLocalPosition({-200, -100, 0});
  TweenCoin::Instance->TweenFromPos(button->transform(), 0.5f);
  GameObject* coin = drv::Find("UI/CoinFx/Coin");
  EXPECT_EQ(coin->transform().position(), button->transform().position());
  EXPECT_FLOAT_EQ(drv::Alpha("UI/CoinFx/Coin"), 1);
  Frames(31);
  EXPECT_EQ(coin->transform().position(), drv::Find("UI/CoinFx/CoinTo")->transform().position());
  EXPECT_FLOAT_EQ(drv::Alpha("UI/CoinFx/Coin"), 0);
}

TEST_F(PopupManagerTest, BackgroundsSpanTheScreenOnA700HighLayout) {
  EXPECT_EQ(FixUiBorders::ScreenSpanWidth(), 1244);  // 1280 x 700 / 720
  pm().ShowBuySuccess();
  EXPECT_FLOAT_EQ(drv::Get<ui::Sprite>("UI/Popups/BuySuccess/BackGround")->width, 1244);
}

}  // namespace
