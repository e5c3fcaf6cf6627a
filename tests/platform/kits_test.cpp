// The small service kits: localisation, daily calendar, notifications, social, ads, sound.
#include <chrono>

#include "platform/ads.h"
#include "platform/calendar.h"
#include "platform/localization.h"
#include "platform/notifications.h"
#include "platform/social.h"
#include "platform/sound.h"
#include "tests/support/engine_fixture.h"

namespace {

struct KitsTest : dmtest::EngineTest {
  void SetUp() override {
    EngineTest::SetUp();
    dm::Localization::Unload();
    dm::DailyCalendar::Reset();
    dm::Notifications::Reset();
    dm::Social::Reset();
    dm::Ads::Reset();
    dm::Sound::Reset();
  }
};

TEST_F(KitsTest, LocalisationLanguagesAndTexts) {
  EXPECT_EQ(dm::Localization::CurrentLanguage(), "English");
  EXPECT_EQ(dm::Localization::Get("kmh"), "km/h");
  int changes = 0;
  dm::Localization::LanguageChanged().Add([&] { ++changes; });
  dm::Localization::NextLanguage();
  EXPECT_EQ(dm::Localization::CurrentLanguage(), "Russian");
  EXPECT_EQ(dm::Localization::Get("kmh"), "км/ч");
  dm::Localization::NextLanguage();
  EXPECT_EQ(dm::Localization::CurrentLanguage(), "English") << "wraps round";
  dm::Localization::PreviousLanguage();
  EXPECT_EQ(dm::Localization::CurrentLanguage(), "Russian");
  EXPECT_TRUE(dm::Localization::SetLanguage("Russian"));
  EXPECT_EQ(changes, 4) << "setting the same language again still refreshes";
  dmtest::LogCapture log;
  EXPECT_FALSE(dm::Localization::SetLanguage("Klingon"));
  EXPECT_EQ(dm::Localization::Get("no_such_key"), "no_such_key");
  // The choice is kept for the next run.
  dm::Localization::Unload();
  EXPECT_EQ(dm::Localization::CurrentLanguage(), "Russian");
}

TEST_F(KitsTest, CalendarDaysAndWaitingTime) {
  auto start = dm::WallClock::Parse("2026-03-01 10:00:00").value();
  dm::WallClock::SetFixed(start);
  dm::Settings::Set("calendar.days", "3");
  EXPECT_EQ(dm::DailyCalendar::CurrentDay(), 0);
  EXPECT_TRUE(dm::DailyCalendar::IsWaitingTimeExpired());
  EXPECT_EQ(dm::DailyCalendar::RemainingTimeText(), "00:00:00");
  std::vector<int> advanced;
  dm::DailyCalendar::Advanced().Add([&](int d) { advanced.push_back(d); });
  dm::DailyCalendar::MoveToNextDay();
  EXPECT_FALSE(dm::DailyCalendar::IsWaitingTimeExpired());
  EXPECT_EQ(dm::DailyCalendar::RemainingTimeText(), "24:00:00");
  dm::WallClock::Advance(std::chrono::seconds(3600 * 23 + 60 * 58 + 55));
  EXPECT_EQ(dm::DailyCalendar::RemainingTimeText(), "00:01:05");
  dm::WallClock::Advance(std::chrono::seconds(65));
  EXPECT_TRUE(dm::DailyCalendar::IsWaitingTimeExpired());
  dm::DailyCalendar::MoveToNextDay();
  dm::DailyCalendar::MoveToNextDay();
  EXPECT_EQ(advanced, (std::vector<int>{1, 2, 0})) << "after the last day comes day 0";
  dm::Settings::Set("calendar.wrap", "0");
  dm::DailyCalendar::MoveToNextDay();
  dm::DailyCalendar::MoveToNextDay();
  dm::DailyCalendar::MoveToNextDay();
  EXPECT_EQ(dm::DailyCalendar::CurrentDay(), 2) << "or it stays at the last";

  dm::GameObject* popup = dm::CreateObject("DailyPopup");
  popup->SetActive(false);
  std::vector<std::pair<int, bool>> shown;
  dm::DailyCalendar::Shown().Add([&](int d, bool e) { shown.push_back({d, e}); });
  dm::DailyCalendar::Show(popup);
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{{2, false}}));
  dm::Prefs::SetString("DailyCalendar.NextTime", "not a time");
  EXPECT_TRUE(dm::DailyCalendar::IsWaitingTimeExpired()) << "an unreadable time has run out";
}

TEST_F(KitsTest, NotificationsSocialAndAds) {
  dmtest::LogCapture log;
  EXPECT_FALSE(dm::Notifications::Schedule("t", "b", 86400, "icon_1", "icon_0"));
  dm::Notifications::Initialize();
  EXPECT_TRUE(dm::Notifications::Schedule("t", "b", 86400, "icon_1", "icon_0"));
  ASSERT_EQ(dm::Notifications::ScheduledList().size(), 1u);
  EXPECT_EQ(dm::Notifications::ScheduledList()[0].largeIcon, "icon_0");

  dm::Settings::Set("social.init_ok", "0");
  bool done = false;
  dm::Social::Init([&] { done = true; }, nullptr);
  EXPECT_TRUE(done);
  EXPECT_FALSE(dm::Social::IsInitialized());
  dm::Social::ActivateApp();
  EXPECT_EQ(dm::Social::Activations(), 0);

  EXPECT_FALSE(dm::Ads::IsRewardedVideoAvailable()) << "nothing before initialisation";
  dm::Settings::Set("ads.init_ok", "0");
  bool ok = true;
  dm::Ads::Initialize([&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  dm::Settings::Set("ads.init_ok", "1");
  dm::Ads::Initialize(nullptr);
  std::vector<bool> results;
  dm::Ads::ShowRewardedVideo([&](bool w) { results.push_back(w); });
  dm::Settings::Set("ads.watched", "0");
  dm::Ads::ShowRewardedVideo([&](bool w) { results.push_back(w); });
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  EXPECT_EQ(dm::Ads::ShownCount(), 2);
}

TEST_F(KitsTest, SoundRecordsWhatItIsAsked) {
  dm::Sound::SetFxVolume(0.5f);
  dm::Sound::PlayUISound("UI_complete_notif", 0.8f);
  dm::Sound::PlayMusic("menu_theme_1", true);
  dm::Sound::StopMusic();
  auto& h = dm::Sound::History();
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].kind, dm::Sound::Played::Kind::UI);
  EXPECT_FLOAT_EQ(h[0].volume, 0.4f);
  EXPECT_TRUE(h[1].loop);
  EXPECT_FALSE(dm::Sound::MusicPlaying());
  EXPECT_FLOAT_EQ(dm::Sound::ClipLength("game_track_1"), 184);
  EXPECT_FLOAT_EQ(dm::Sound::ClipLength("unknown"), 120);

  float v = 0;
  EXPECT_FALSE(dm::AudioMixer::GetFloat("volume", v));
  dm::AudioMixer::SetFloat("volume", -80);
  dm::AudioMixer::FadeFloat("volume", 0, 0.5f, true);
  dm::Time::SetTimeScale(0);
  engine().RunFor(0.25);
  ASSERT_TRUE(dm::AudioMixer::GetFloat("volume", v));
  EXPECT_NEAR(v, -40, 3) << "halfway, in real time";
  dm::AudioMixer::FadeFloat("volume", -10, 0.5f, false);  // replaces the first, game time
  engine().RunFor(1);
  dm::AudioMixer::GetFloat("volume", v);
  EXPECT_NEAR(v, -40, 3) << "game time stands still at time scale 0";
  dm::Time::SetTimeScale(1);
  engine().RunFor(1);
  dm::AudioMixer::GetFloat("volume", v);
  EXPECT_FLOAT_EQ(v, -10);
}

}  // namespace
