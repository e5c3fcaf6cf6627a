// The main menu's offers and link buttons: the carousel's idle steps, drags and subscriptions,
// the free coins for a video and their half-hour lock, and the buttons that open the game's
// links, the rate prompt and copy the user id, each through the platform's recording kits.
#include "frontend/offers/ButtonCopyID.h"
#include "frontend/offers/ButtonMoneyAds.h"
#include "frontend/offers/ButtonOpenURL.h"
#include "frontend/offers/ButtonRateGame.h"
#include "frontend/offers/OfferItem.h"
#include "frontend/offers/OfferScroller.h"
#include "platform/network.h"
#include "platform/rate_prompt.h"
#include "state/GameConstants.h"
#include "tests/frontend/panels_screen.h"

namespace dmtest {
namespace {

namespace drv = dm::ui::driver;
const std::string kOffers = "UI/ProfilePanels/Offers";
const std::string kLinks = "UI/ProfilePanels/Links";

class OffersTest : public PanelsScreen {
 protected:
  OfferScroller& Offers() { return *panels.offers; }
  // Game seconds run until pred holds (at most limit); the time it took.
  float RunUntil(const std::function<bool()>& pred, float limit = 20) {
    float start = dm::Time::time();
    while (!pred() && dm::Time::time() - start < limit) Frames(1);
    return dm::Time::time() - start;
  }
  ButtonMoneyAds& Money() { return *drv::Get<ButtonMoneyAds>(kOffers + "/Carousel/Grid/Offer0"); }
  void Tap(const std::string& path) {
    ASSERT_TRUE(drv::Tap(path)) << path;
    Frames(15);  // the button's real-time delay
  }
};

TEST_F(OffersTest, TheCarouselStepsAfterThreeIdleSecondsAndADragWaitsAgain) {
  RunUntil([&] { return Offers().timeToNext > 0.5f; });
  EXPECT_EQ(Offers().currentOffer, 0);
  EXPECT_EQ(Offers().pins[0]->color, dm::Color::White());
  EXPECT_EQ(Offers().pins[1]->color, Offers().pinDisable);
  // Three idle seconds, a one-second glide, then the snap centres the next offer.
  float took = RunUntil([&] { return Offers().currentOffer == 1; });
  EXPECT_NEAR(took, 2.5f + 1.0f, 0.1f);
  EXPECT_EQ(Offers().pins[1]->color, dm::Color::White());
  EXPECT_EQ(Offers().pins[0]->color, Offers().pinDisable);
  EXPECT_EQ(Offers().offerItems[1]->offerName->text, dm::Texts::Get("offer_career"));

  // A drag in the middle of the wait starts it over: no step for three seconds after it.
  RunUntil([&] { return !Offers().mover; });
  RunUntil([&] { return Offers().timeToNext > 2.0f; });
  Offers().scroll->Drag({10, 0});
  EXPECT_LT(Offers().timeToNext, 0.1f);
  float quiet = RunUntil([&] { return static_cast<bool>(Offers().mover); }, 10);
  EXPECT_GE(quiet, 2.9f);
}

TEST_F(OffersTest, AGlideOfAnyLengthMovesOneTile) {
  for (float duration : {0.5f, 2.0f}) {
    RunUntil([&] { return !Offers().mover && Offers().timeToNext > 0.5f; });
    float x0 = Offers().scroll->transform()->localPosition().x;
    Offers().autoMoveDuration = duration;
    Offers().MoveRight();
    RunUntil([&] { return !Offers().mover; });
    EXPECT_NEAR(Offers().scroll->transform()->localPosition().x - x0, Offers().right, 0.01f)
        << duration;
  }
  EXPECT_EQ(Offers().currentOffer, 2);
}

TEST_F(OffersTest, SurplusTilesHideAndEachCallbackIsSubscribedOnce) {
  dm::ui::CenterOnChild& center = *Offers().centerChild;
  dm::ui::ScrollView& scroll = *Offers().scroll;
  size_t centred = center.onCenter.Count(), finished = center.onFinished.Count(),
         dragged = scroll.onDragFinished.Count();
  for (int i = 0; i < 3; ++i) {
    drv::Find(kOffers)->SetActive(false);
    drv::Find(kOffers)->SetActive(true);
  }
  EXPECT_EQ(center.onCenter.Count(), centred);
  EXPECT_EQ(center.onFinished.Count(), finished);
  EXPECT_EQ(scroll.onDragFinished.Count(), dragged);

  // A carousel with more tiles than offers.
  dm::GameObject* go = dm::CreateObject("Short", &drv::Find("UI")->transform());
  go->SetActive(false);
  auto* scroller = go->AddComponent<OfferScroller>();
  for (int i = 0; i < 3; ++i)
    scroller->offerItems.push_back(
        dm::CreateObject("Tile" + std::to_string(i), &go->transform())->AddComponent<OfferItem>());
  scroller->offerInfos = {{"A", "offer_online", "Offers/A"}, {"B", "offer_career", "Offers/B"}};
  go->SetActive(true);
  EXPECT_TRUE(scroller->offerItems[1]->gameObject()->activeSelf());
  EXPECT_EQ(scroller->offerItems[1]->WordID, "offer_career");
  EXPECT_FALSE(scroller->offerItems[2]->gameObject()->activeSelf());
}

TEST_F(OffersTest, FreeCoinsForAVideoThenHalfAnHourLocked) {
  const std::string tile = kOffers + "/Carousel/Grid/Offer0";
  EXPECT_EQ(Text(tile + "/BtnWatch/Reward"), std::to_string(GameConstants::rewardFreeMoney));
  // A video not watched pays nothing and keeps the offer.
  dm::Settings::Set("ads.watched", "0");
  Money().TryToShowMoneyAds();
  EXPECT_EQ(Coins(), 0);
  EXPECT_TRUE(Money().isEnabled);
  dm::Settings::Set("ads.watched", "1");
  Money().TryToShowMoneyAds();
  EXPECT_EQ(Coins(), 200);
  EXPECT_FALSE(Shown(tile + "/BtnWatch"));
  EXPECT_TRUE(Shown(tile + "/Locker"));
  EXPECT_EQ(Text(tile + "/Time"), "30:00");
  EXPECT_EQ(Text(tile + "/Desc"), dm::Texts::Get("new_in"));
  RunUntil([] { return false; }, 60.5f);
  EXPECT_EQ(Text(tile + "/Time"), "28:59");
  Money().TryToShowMoneyAds();
  EXPECT_EQ(Coins(), 200);
  // At 0 the watch button returns.
  Money().timer = 0.5f;
  RunUntil([&] { return Money().isEnabled; }, 2);
  EXPECT_TRUE(Shown(tile + "/BtnWatch"));
  EXPECT_FALSE(Shown(tile + "/Locker"));
  EXPECT_FALSE(Shown(tile + "/Time"));

  // A new menu scene offers it again at once.
  Money().GiveNoMoney();
  ASSERT_TRUE(engine().LoadScene("PanelsTest"));
  Frames(3);
  EXPECT_TRUE(Money().isEnabled);
  EXPECT_TRUE(Shown(tile + "/BtnWatch"));
}

TEST_F(OffersTest, LinkButtonsOpenTheGamesLinksOnline) {
  dm::Settings::Set("link.discord", "https://chat.example/invite");
  struct Case {
    const char* button;
    std::string url;
  };
  for (const Case& c : {Case{"BtnPrivacy", GameConstants::PrivacyPolicyURL()},
                        Case{"BtnCommunity", "https://chat.example/invite"},
                        Case{"BtnMoreGames", GameConstants::MoreGamesURL()},
                        Case{"BtnRateUs", GameConstants::RateURL()}}) {
    Tap(kLinks + "/" + c.button + "/Btn");
    ASSERT_FALSE(dm::Application::openedUrls().empty()) << c.button;
    EXPECT_EQ(dm::Application::openedUrls().back(), c.url) << c.button;
  }
  EXPECT_EQ(dm::Application::openedUrls().size(), 4u);
  Tap(kLinks + "/BtnRate/Btn");
  EXPECT_EQ(dm::RatePrompt::ShownCount(), 1);

  // Offline: the no-internet popup, and nothing opened or asked.
  dm::Settings::Set("device.internet", "none");
  Tap(kLinks + "/BtnPrivacy/Btn");
  EXPECT_TRUE(Shown("UI/Popups/NoInternet"));
  drv::Find("UI/Popups/NoInternet")->SetActive(false);
  Tap(kLinks + "/BtnRate/Btn");
  EXPECT_TRUE(Shown("UI/Popups/NoInternet"));
  EXPECT_EQ(dm::Application::openedUrls().size(), 4u);
  EXPECT_EQ(dm::RatePrompt::ShownCount(), 1);
}

TEST_F(OffersTest, TheUserIdIsShownAndCopiedOnceTheIdentityExists) {
  EXPECT_EQ(Text(kLinks + "/CopyID/Id"), GameData::UserID());
  auto* copy = drv::Get<ButtonCopyID>(kLinks + "/CopyID");
  EXPECT_FALSE(copy->CopyID());
  EXPECT_EQ(dm::Clipboard::Get(), "");
  dm::Network::SetUserId(GameData::UserID());
  Tap(kLinks + "/CopyID/Btn");
  EXPECT_EQ(dm::Clipboard::Get(), GameData::UserID());
}

}  // namespace
}  // namespace dmtest
