// The profile popup and the top panel's widget: avatars bought, chosen and stored, level
// avatars, the name's rules, and the widget's experience, premium look and tap.
#include "frontend/profile/AvaItem.h"
#include "frontend/profile/ButtonProfile.h"
#include "frontend/profile/ProfileManager.h"
#include "frontend/widgets/Item.h"
#include "platform/localization.h"
#include "tests/frontend/panels_screen.h"

namespace dmtest {
namespace {

namespace drv = dm::ui::driver;
const std::string kWidget = "UI/TopPanel/Profile";
const std::string kPopup = "UI/ProfilePanels/Profile/ProfilePopup";
const std::string kBuy = kPopup + "/BuyPopup";

class ProfileTest : public PanelsScreen {
 protected:
  ProfileManager& Profile() { return *ProfileManager::Instance; }
  AvaItem& Tile(int i) { return *Profile().avas.at(static_cast<size_t>(i)); }
  void Open() {
    ASSERT_TRUE(drv::Tap(kWidget));
    Frames(1);
  }
  void TapBuy(const std::string& button) {
    drv::Get<LockItemBuy>(kBuy + "/" + button)->OnClick();
    Frames(1);
  }
};

// Avatars of the catalogue (content/Infos/ProfileData.json): 0 owned from the start, 1 for
// 1000 coins, 2 for a video, 3 given at level 4, 4 for 5000 coins.
TEST_F(ProfileTest, ABoughtAvatarIsChosenAndStoredAndAnotherChoiceStays) {
  ASSERT_EQ(Profile().avas.size(), GameData::ProfileData().avasInfos.size());
  SetCoins(1500);
  Open();
  EXPECT_TRUE(Shown(kPopup));
  EXPECT_FALSE(Shown(kBuy));
  // Five avatars a row fit the list: the first of each row passes drags on to the list.
  EXPECT_EQ(Profile().avasPerLine, 5);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Tile(i).GetComponent<dm::ui::DragScrollView>()->enabled(), i % 5 == 0) << i;
  Tile(1).OnClick();
  EXPECT_TRUE(Shown(kBuy));
  EXPECT_EQ(Profile().currentAva.get(), &Tile(1));
  EXPECT_EQ(drv::Get<dm::ui::Sprite>(kBuy + "/Portrait")->spriteName, "Avatars/Ava1");
  EXPECT_TRUE(Shown(kBuy + "/BorderOff"));
  EXPECT_FALSE(Shown(kBuy + "/BorderOn"));
  TapBuy("BtnCoins");
  EXPECT_EQ(Coins(), 500);
  EXPECT_TRUE(Tile(1).isUnlocked);
  EXPECT_FALSE(Shown(kBuy));
  EXPECT_EQ(GameData::PlayerAva(), 1);
  EXPECT_EQ(drv::Get<dm::ui::Sprite>(kWidget + "/Ava")->spriteName, "Avatars/Ava1");
  EXPECT_EQ(Profile().shopAvaSelector->transform().parent(), Tile(1).transform());

  // Choosing the first one again, and reopening, keeps the first one.
  Tile(0).OnClick();
  Profile().CloseProfile();
  Open();
  EXPECT_EQ(GameData::PlayerAva(), 0);
  EXPECT_TRUE(Tile(1).isUnlocked);
  SavedValues stored = Stored();
  EXPECT_TRUE(stored.LoadAva(1));
  EXPECT_FALSE(stored.LoadAva(4));
  EXPECT_EQ(stored.playerProfile.PlayerAva, 0);
  EXPECT_EQ(stored.Money, 500);
}

TEST_F(ProfileTest, TheBuyPopupUnlocksOnlyWhatWasPaidFor) {
  // Short of coins: the wallet's failure popup, and nothing changes.
  SetCoins(100);
  Open();
  Tile(1).OnClick();
  TapBuy("BtnCoins");
  EXPECT_TRUE(Shown("UI/Popups/UnSuccess"));
  EXPECT_EQ(Text("UI/Popups/UnSuccess/Text"), dm::Texts::Get("not_enough"));
  EXPECT_FALSE(Tile(1).isUnlocked);
  EXPECT_TRUE(Shown(kBuy));
  // No video to be had: the video button pays nothing either.
  dm::Settings::Set("ads.available", "0");
  Tile(2).OnClick();
  TapBuy("BtnAds");
  EXPECT_FALSE(Tile(2).isUnlocked);
  // A video watched to the end buys the video avatar, which becomes the chosen one.
  dm::Settings::Set("ads.available", "1");
  TapBuy("BtnAds");
  EXPECT_TRUE(Tile(2).isUnlocked);
  EXPECT_EQ(GameData::PlayerAva(), 2);
  EXPECT_FALSE(Shown(kBuy));
  EXPECT_EQ(Coins(), 100);
  EXPECT_TRUE(Stored().LoadAva(2));
}

class LevelAvatars : public ProfileTest, public ::testing::WithParamInterface<int> {
 protected:
  void BeforeScene() override { SetLevel(GetParam()); }
};

TEST_P(LevelAvatars, ComeWithTheLevelWithoutAPurchase) {
  bool reached = GetParam() >= 4;
  EXPECT_EQ(Tile(3).isUnlocked, reached);
  EXPECT_EQ(Stored().LoadAva(3), reached);
  // Owned without being chosen: the list is built while the popup is hidden.
  EXPECT_EQ(GameData::PlayerAva(), 0);
  Open();
  LockItem* l = Tile(3).myLockItem.get();
  EXPECT_EQ(l->gameObject()->activeSelf(), !reached);
  if (!reached) {
    EXPECT_TRUE(l->levelContainer->activeInHierarchy());
    EXPECT_EQ(l->priceLevelTxt->text, "4 " + dm::Texts::Get("lvl"));
  }
  // A level avatar still ahead never opens the buy popup; a reached one is chosen.
  Tile(3).OnClick();
  EXPECT_FALSE(Shown(kBuy));
  EXPECT_EQ(GameData::PlayerAva(), reached ? 3 : 0);
}
INSTANTIATE_TEST_SUITE_P(Levels, LevelAvatars, ::testing::Values(1, 4));

TEST_F(ProfileTest, TheNameIsNeverEmptyAndFitsAFriendEntry) {
  // A name never edited is the record's generated one.
  std::string generated = GameData::PlayerName();
  EXPECT_EQ(generated.rfind("player", 0), 0u);
  EXPECT_EQ(Text(kWidget + "/Name"), generated);
  EXPECT_EQ(Text(kPopup + "/Name"), generated);

  struct Case {
    std::string typed, stored;
  };
  const std::string cyrillic20 = "ЖжЖжЖжЖжЖжЖжЖжЖжЖжЖжЖж";
  Open();
  for (const Case& c : {Case{"", "PLAYER"}, Case{"Rook", "Rook"},
                        Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP"},
                        Case{cyrillic20, cyrillic20.substr(0, 32)}}) {
    EXPECT_EQ(ProfileManager::CleanName(c.typed), c.stored) << c.typed;
    drv::Find(kPopup + "/Name")->GetComponent<dm::ui::InputField>()->SetValue("");
    drv::Type(kPopup + "/Name", c.typed);
    ASSERT_TRUE(drv::Submit(kPopup + "/Name"));
    EXPECT_EQ(GameData::PlayerName(), c.stored);
    EXPECT_EQ(Text(kWidget + "/Name"), c.stored);
  }
  // The longest name goes into another player's friend list with the longest user id.
  std::string longest = ProfileManager::CleanName("𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛𝔛");
  EXPECT_TRUE(GameData::AddFriend("FFFFFFFF", longest));
  ASSERT_EQ(GameData::FriendList().size(), 1u);
  EXPECT_EQ(GameData::FriendList()[0], "FFFFFFFF," + longest);
  EXPECT_EQ(Stored().playerProfile.playerName, cyrillic20.substr(0, 32));
}

TEST_F(ProfileTest, TheWidgetFollowsExperienceAndThePremiumState) {
  ButtonProfile& w = *TopPanel::Instance->profile;
  EXPECT_EQ(Text(kWidget + "/Level"), "1");
  EXPECT_EQ(Text(kWidget + "/Exp"), "0/1000");
  GameData::SetTotalExp(1250);
  Frames(1);
  EXPECT_EQ(Text(kWidget + "/Level"), std::to_string(GameData::Level()));
  EXPECT_EQ(Text(kWidget + "/Exp"), dm::ui::format::Number(GameData::CurrentLevelExp(), "0") + "/" +
                                        dm::ui::format::Number(GameData::ExpForNextLevel(), "0"));
  EXPECT_FLOAT_EQ(drv::Fill(kWidget + "/ExpFill"),
                  GameData::CurrentLevelExp() / GameData::ExpForNextLevel());

  struct Case {
    bool border, arrow;
  };
  for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    w.SetPrem(c.border, c.arrow);
    EXPECT_EQ(w.arrowX2->activeSelf(), c.border || c.arrow);
    EXPECT_EQ(w.border1->gradientTop, c.border ? w.color1top : w.colorDisableTop);
    EXPECT_EQ(w.border2->gradientBottom, c.border ? w.color2down : w.colorDisableDown);
  }
}

class ProfileInMatch : public ProfileTest {
 protected:
  void BeforeScene() override {
    withPanels = false;
    GameData::SetPlayerAva(2);
    GameData::SetPlayerName("Nyx");
  }
};

TEST_F(ProfileInMatch, TheWidgetShowsTheRecordAndCannotOpenTheProfile) {
  EXPECT_EQ(Text(kWidget + "/Name"), "Nyx");
  EXPECT_EQ(drv::Get<dm::ui::Sprite>(kWidget + "/Ava")->spriteName, "Avatars/Ava2");
  ASSERT_TRUE(drv::Tap(kWidget));
  EXPECT_TRUE(Shown("UI/Popups/UnSuccess"));
  EXPECT_EQ(Text("UI/Popups/UnSuccess/Text"), dm::Texts::Get("cannot_open_ingame"));
}

}  // namespace
}  // namespace dmtest
