// The small service kits: localisation, daily calendar, notifications, social, ads, sound,
// analytics, the rate prompt and the share sheet.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/calendar.h"
#include "platform/localization.h"
#include "platform/notifications.h"
#include "platform/rate_prompt.h"
#include "platform/share.h"
#include "platform/social.h"
#include "platform/sound.h"
#include "tests/support/engine_fixture.h"

namespace {

// Every kit starts clean because the fixture's engine is new: nothing here resets them.
using KitsTest = dmtest::EngineTest;

// Each step starts from the language the step before left, so their order matters. The texts are
// read twice to show that lookups follow the current language at once.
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
  // Two calls to NextLanguage, one to PreviousLanguage and one to SetLanguage make four, though
  // the last was asked for the language already in use.
  EXPECT_EQ(changes, 4) << "setting the same language again still refreshes";
  dmtest::LogCapture log;
  // An unknown language is refused with false and leaves the stored choice alone, which the check
  // after Unload relies on. A missing key comes back as its own text.
  EXPECT_FALSE(dm::Localization::SetLanguage("Klingon"));
  EXPECT_EQ(dm::Localization::Get("no_such_key"), "no_such_key");
  // The choice is kept for the next run.
  dm::Localization::Unload();
  EXPECT_EQ(dm::Localization::CurrentLanguage(), "Russian");
}

TEST_F(KitsTest, CalendarDaysAndWaitingTime) {
  auto start = dm::WallClock::Parse("2026-03-01 10:00:00").value();
  // The wall clock is held still, so the remaining times can be compared to the second.
  dm::WallClock::SetFixed(start);
  // Three days are numbered 0 to 2. Before the first move no wait has been started, so the time
  // counts as run out and shows as zeros.
  dm::Settings::Set("calendar.days", "3");
  EXPECT_EQ(dm::DailyCalendar::CurrentDay(), 0);
  EXPECT_TRUE(dm::DailyCalendar::IsWaitingTimeExpired());
  EXPECT_EQ(dm::DailyCalendar::RemainingTimeText(), "00:00:00");
  std::vector<int> advanced;
  dm::DailyCalendar::Advanced().Add([&](int d) { advanced.push_back(d); });
  dm::DailyCalendar::MoveToNextDay();
  EXPECT_FALSE(dm::DailyCalendar::IsWaitingTimeExpired());
  EXPECT_EQ(dm::DailyCalendar::RemainingTimeText(), "24:00:00");
  // 82800 + 3480 + 55 is 86335 seconds of the 86400 in the wait, which leaves 65, shown as
  // 00:01:05.
  dm::WallClock::Advance(std::chrono::seconds(3600 * 23 + 60 * 58 + 55));
  EXPECT_EQ(dm::DailyCalendar::RemainingTimeText(), "00:01:05");
  // This lands exactly on the end of the wait, and that moment already counts as expired.
  dm::WallClock::Advance(std::chrono::seconds(65));
  EXPECT_TRUE(dm::DailyCalendar::IsWaitingTimeExpired());
  // Two moves in a row: the second goes through although the first has just started a new wait.
  // MoveToNextDay doesn't check the time itself, so a caller that must honour the wait asks
  // IsWaitingTimeExpired first.
  dm::DailyCalendar::MoveToNextDay();
  dm::DailyCalendar::MoveToNextDay();
  EXPECT_EQ(advanced, (std::vector<int>{1, 2, 0})) << "after the last day comes day 0";
  // Without wrapping, three moves from day 0 give 1, 2 and 2 again.
  dm::Settings::Set("calendar.wrap", "0");
  dm::DailyCalendar::MoveToNextDay();
  dm::DailyCalendar::MoveToNextDay();
  dm::DailyCalendar::MoveToNextDay();
  EXPECT_EQ(dm::DailyCalendar::CurrentDay(), 2) << "or it stays at the last";

  dm::GameObject* popup = dm::CreateObject("DailyPopup");
  // The popup starts switched off, so finding it active afterwards proves that Show turned it on.
  popup->SetActive(false);
  std::vector<std::pair<int, bool>> shown;
  dm::DailyCalendar::Shown().Add([&](int d, bool e) { shown.push_back({d, e}); });
  dm::DailyCalendar::Show(popup);
  EXPECT_TRUE(popup->activeSelf());
  // The handler gets the current day, 2, and false, at a moment when the wait begun by the last
  // move is still running.
  EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{{2, false}}));
  // This writes over the stored time directly. Text that can't be parsed ends the wait instead of
  // holding the player at the same day for good.
  dm::Prefs::SetString("DailyCalendar.NextTime", "not a time");
  EXPECT_TRUE(dm::DailyCalendar::IsWaitingTimeExpired()) << "an unreadable time has run out";
}

TEST_F(KitsTest, NotificationsSocialAndAds) {
  dmtest::LogCapture log;
  // Scheduling before Initialize is refused, and the list size of one further down shows that the
  // refused request was not kept for later.
  EXPECT_FALSE(dm::Notifications::Schedule("t", "b", 86400, "icon_1", "icon_0"));
  dm::Notifications::Initialize();
  EXPECT_TRUE(dm::Notifications::Schedule("t", "b", 86400, "icon_1", "icon_0"));
  ASSERT_EQ(dm::Notifications::ScheduledList().size(), 1u);
  // The last argument is the large icon. The two names differ so that swapped arguments would
  // show.
  EXPECT_EQ(dm::Notifications::ScheduledList()[0].largeIcon, "icon_0");

  // With this setting initialisation fails, yet the completion callback still runs, so a caller
  // waiting on it isn't left hanging. It has to ask IsInitialized for the outcome.
  dm::Settings::Set("social.init_ok", "0");
  bool done = false;
  dm::Social::Init([&] { done = true; }, nullptr);
  EXPECT_TRUE(done);
  EXPECT_FALSE(dm::Social::IsInitialized());
  // An activation without a successful Init is dropped and not counted.
  dm::Social::ActivateApp();
  EXPECT_EQ(dm::Social::Activations(), 0);

  EXPECT_FALSE(dm::Ads::IsRewardedVideoAvailable()) << "nothing before initialisation";
  dm::Settings::Set("ads.init_ok", "0");
  bool ok = true;
  // The result arrives before Initialize returns, as no frame is run between the call and the
  // check. The later call passes a null callback, which is accepted.
  dm::Ads::Initialize([&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  dm::Settings::Set("ads.init_ok", "1");
  dm::Ads::Initialize(nullptr);
  std::vector<bool> results;
  dm::Ads::ShowRewardedVideo([&](bool w) { results.push_back(w); });
  // The setting is read when a video is shown, so it changes the second result only. An unwatched
  // video still counts as shown.
  dm::Settings::Set("ads.watched", "0");
  dm::Ads::ShowRewardedVideo([&](bool w) { results.push_back(w); });
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  EXPECT_EQ(dm::Ads::ShownCount(), 2);
}

TEST_F(KitsTest, SoundRecordsWhatItIsAsked) {
  dm::Sound::SetFxVolume(0.5f);
  dm::Sound::PlayUISound("UI_complete_notif", 0.8f);
  dm::Sound::PlayMusic("menu_theme_1", true);
  // Stopping the music is recorded too: the three entries are the UI sound, the music and the
  // stop.
  dm::Sound::StopMusic();
  auto& h = dm::Sound::History();
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].kind, dm::Sound::Played::Kind::UI);
  // The recorded volume is the product of the effects volume and the call's own: 0.5 * 0.8 = 0.4.
  EXPECT_FLOAT_EQ(h[0].volume, 0.4f);
  EXPECT_TRUE(h[1].loop);
  EXPECT_FALSE(dm::Sound::MusicPlaying());
  EXPECT_FLOAT_EQ(dm::Sound::ClipLength("game_track_1"), 184);
  // An unknown clip gets a length of 120 instead of an error.
  EXPECT_FLOAT_EQ(dm::Sound::ClipLength("unknown"), 120);

  float v = 0;
  // A parameter that was not set yet reads as false, which tells it apart from one set to 0.
  EXPECT_FALSE(dm::AudioMixer::GetFloat("volume", v));
  dm::AudioMixer::SetFloat("volume", -80);
  // The true makes the fade run in real time, so it moves although the time scale is 0. From -80
  // to 0 in 0.5 s is 160 a second, which puts it at -40 after 0.25 s. The tolerance of 3 allows
  // for about 0.02 s of frame rounding.
  dm::AudioMixer::FadeFloat("volume", 0, 0.5f, true);
  dm::Time::SetTimeScale(0);
  engine().RunFor(0.25);
  ASSERT_TRUE(dm::AudioMixer::GetFloat("volume", v));
  EXPECT_NEAR(v, -40, 3) << "halfway, in real time";
  // Had the first fade gone on beside this one, the next second would have carried the value to 0.
  // It stays near -40, so a parameter has one fade at a time.
  dm::AudioMixer::FadeFloat("volume", -10, 0.5f, false);  // replaces the first, game time
  engine().RunFor(1);
  dm::AudioMixer::GetFloat("volume", v);
  EXPECT_NEAR(v, -40, 3) << "game time stands still at time scale 0";
  dm::Time::SetTimeScale(1);
  // With game time moving again, one second more than covers the 0.5 s fade, and it ends on its
  // target exactly.
  engine().RunFor(1);
  dm::AudioMixer::GetFloat("volume", v);
  EXPECT_FLOAT_EQ(v, -10);
}

// A new engine in the same process starts every kit as a fresh start would: what the last run
// recorded, initialised or subscribed is gone; what is stored in the preferences stays.
TEST_F(KitsTest, ANewEngineStartsEveryKitAfresh) {
  int calls = 0;
  dm::Localization::LanguageChanged().Add([&] { ++calls; });
  dm::Localization::SetLanguage("Russian");
  dm::DailyCalendar::Advanced().Add([&](int) { ++calls; });
  dm::DailyCalendar::Shown().Add([&](int, bool) { ++calls; });
  dm::DailyCalendar::MoveToNextDay();
  dm::DailyCalendar::Show(dm::CreateObject("DailyPopup"));
  dm::Ads::Initialize(nullptr);
  dm::Ads::ShowRewardedVideo(nullptr);
  dm::Analytics::Configure("key", true);
  dm::Analytics::Activate();
  dm::Analytics::ReportEvent("LevelUp", "{}");
  dm::Notifications::Initialize();
  dm::Notifications::Schedule("t", "b", 60, "s", "l");
  dm::Social::Init(nullptr, [&](bool) { ++calls; });
  dm::Social::ActivateApp();
  dm::Sound::PlayMusic("menu_theme_1", true);
  dm::AudioMixer::SetFloat("volume", -20);
  dm::RatePrompt::Show();
  const std::string pictures = dmtest::TempDir("pictures");
  dm::Settings::Set("share.folder", pictures);
  ASSERT_TRUE(dm::Share::ShareFile("Image.png", "x", "Dentmoor", ""));
  // One call each from the language change, the day's advance and the calendar being shown. The
  // handler given to Social::Init adds none.
  ASSERT_EQ(calls, 3);

  // The old engine must be gone before the next is built. Assigning the new one straight away
  // would construct it while the old one still lived.
  engine_.reset();
  engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());
  EXPECT_EQ(dm::Localization::LanguageChanged().Count(), 0u);
  EXPECT_EQ(dm::DailyCalendar::Advanced().Count(), 0u);
  EXPECT_EQ(dm::DailyCalendar::Shown().Count(), 0u);
  EXPECT_EQ(dm::DailyCalendar::ShownCount(), 0);
  EXPECT_FALSE(dm::Ads::IsInitialized());
  EXPECT_EQ(dm::Ads::ShownCount(), 0);
  EXPECT_FALSE(dm::Analytics::IsConfigured());
  EXPECT_FALSE(dm::Analytics::IsActivated());
  EXPECT_TRUE(dm::Analytics::ReportedEvents().empty());
  EXPECT_FALSE(dm::Notifications::IsInitialized());
  EXPECT_TRUE(dm::Notifications::ScheduledList().empty());
  EXPECT_FALSE(dm::Social::IsInitialized());
  EXPECT_EQ(dm::Social::Activations(), 0);
  EXPECT_TRUE(dm::Sound::History().empty());
  EXPECT_FALSE(dm::Sound::MusicPlaying());
  float v = 0;
  EXPECT_FALSE(dm::AudioMixer::GetFloat("volume", v));
  EXPECT_EQ(dm::RatePrompt::ShownCount(), 0);
  EXPECT_TRUE(dm::Share::History().empty());
  // What was shared stays where it went.
  EXPECT_TRUE(std::filesystem::exists(pictures + "/Image.png"));
  // The setting is cleared before the folder goes, so it doesn't keep pointing at a deleted place.
  dm::Settings::Set("share.folder", "");
  std::filesystem::remove_all(pictures);
  // The player's choices are in the preferences, which the caller keeps open across engines.
  EXPECT_EQ(dm::Localization::CurrentLanguage(), "Russian");
  EXPECT_EQ(dm::DailyCalendar::CurrentDay(), 1);
  // Both calls would raise the events subscribed to above, so an unchanged count proves that the
  // old handlers are gone and not merely uncounted.
  dm::Localization::SetLanguage("English");
  dm::DailyCalendar::MoveToNextDay();
  EXPECT_EQ(calls, 3) << "a handler of the last run was called";
}

// A delayed video and a mixer fade end in the first frame that covers them, never a frame late
// through the rounding of their float lengths.
TEST_F(KitsTest, VideoDelaysAndMixerFadesEndInTheFrameThatCoversThem) {
  struct Case {
    double seconds;
    int fps;
    int frames;
  };
  // The frame is seconds times fps, rounded up: 0.15 * 60 = 9, and 0.02 * 60 = 1.2 gives 2. As a
  // float 0.15 is slightly above 0.15, so a plain comparison after nine frames could wait for a
  // tenth.
  const Case cases[] = {{0.15, 60, 9}, {0.1, 50, 5}, {0.7, 10, 7}, {0.02, 60, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s at " + std::to_string(c.fps) + " fps");
    // A new engine for each case lets the frame count be compared with the expected number
    // directly, with nothing carried over.
    engine_.reset();
    engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());
    engine().SetTargetFrameRate(c.fps);
    dm::Settings::Set("ads.delay", std::to_string(c.seconds));
    dm::Ads::Initialize(nullptr);
    // -1 means not called yet, so a callback that didn't come can't pass for a frame number.
    int64_t watched = -1, faded = -1;
    dm::Ads::ShowRewardedVideo([&](bool) { watched = dm::Time::frameCount(); });
    dm::AudioMixer::SetFloat("volume", -80);
    dm::AudioMixer::FadeFloat("volume", 0, static_cast<float>(c.seconds), true, [&](float v) {
      // Only the first frame with exactly 0 is noted, so the fade must land on its target and not
      // just near it.
      if (v == 0 && faded < 0) faded = dm::Time::frameCount();
    });
    // One frame more than needed, so that a late end is reported with its frame number instead of
    // as -1.
    Frames(c.frames + 1);
    EXPECT_EQ(watched, c.frames);
    EXPECT_EQ(faded, c.frames);
  }
}

// ------------------------------------------------------------------------------------------
// Localisation with texts files nobody checked

class HostileTexts : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The root is remembered before it is redirected, because TearDown has to put it back for the
    // tests that follow in the same process.
    oldRoot_ = dm::Resources::ContentRoot();
    root_ = dmtest::TempDir("texts");
    std::filesystem::create_directories(root_ + "/Texts");
    dm::Resources::SetContentRoot(root_);
  }
  void TearDown() override {
    // The root is restored first, so the content root doesn't name the folder while it is being
    // deleted.
    dm::Resources::SetContentRoot(oldRoot_);
    std::filesystem::remove_all(root_);
    EngineTest::TearDown();
  }
  void Write(const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next lookup. Each write replaces the former text, and binary mode leaves its bytes
    // unchanged.
    std::ofstream(root_ + "/Texts/Localization.json", std::ios::binary) << text;
  }
  std::string oldRoot_, root_;
};

// The text lookup exists so that a popup never fails: no texts file ends the game or throws out
// of it. The fault is one alert naming the file (and the field where it is known), then every key
// shows as itself.
TEST_F(HostileTexts, LookupsNeverThrowAndTellTheFaultOnce) {
  struct Case {
    const char* what;
    std::string text;
    const char* field;  // in the alert, or null
  };
  // The largest double is about 1.8e308, so 1e309 and -1e400 are well-formed JSON numbers that
  // can't be held. Files that are cut short, empty or a list have no field to name, hence the
  // null.
  const Case cases[] = {
      {"a number beyond a double", R"({"a": 1e309})", "'a'"},
      {"a text beyond a double",
       R"({"languages": ["English"], "texts": {"kmh": {"English": -1e400}}})",
       "'texts.kmh.English'"},
      {"cut short", R"({"languages": ["English"], "texts": {"kmh": {"Eng)", nullptr},
      {"not UTF-8", "{\"languages\": [\"English\"], \"texts\": {\"kmh\": {\"English\": \"\xff\"}}}",
       "'texts.kmh.English'"},
      {"empty", "", nullptr},
      {"a list at the top", "[1, 2]", nullptr},
      {"no languages", R"({"languages": [], "texts": {}})", "'languages'"},
      {"a text that is a number", R"({"languages": ["English"], "texts": {"kmh": {"English": 5}}})",
       "'texts.kmh.English'"},
      {"texts that are not by language", R"({"languages": ["English"], "texts": {"kmh": "x"}})",
       "'texts.kmh'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine forgets the texts and the fault of the case before, so each case loads its own
    // file and raises its own alert.
    engine_.reset();
    engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());
    Write(c.text);
    dmtest::LogCapture log;
    std::string got;
    // The first lookup loads the file, so this is where a parse error could escape.
    ASSERT_NO_THROW(got = dm::Localization::Get("kmh"));
    EXPECT_EQ(got, "kmh");
    EXPECT_FALSE(dm::Localization::Has("kmh"));
    EXPECT_EQ(dm::Localization::Get("lvl"), "lvl");
    // Three lookups have run by now, and one alert means that the failed load is remembered and
    // not repeated for each key. The assertion stops the test here, as the next line reads the
    // first log entry.
    ASSERT_EQ(log.CountAlerts(), 1u);
    EXPECT_NE(log.lines()[0].find("Localization.json"), std::string::npos) << log.lines()[0];
    if (c.field) {
      EXPECT_NE(log.lines()[0].find(c.field), std::string::npos) << log.lines()[0];
    }
    // Loading on purpose still says what is wrong.
    EXPECT_THROW(dm::Localization::Load(), dm::ContentError);
  }
  // Mended, the next run reads it.
  engine_.reset();
  engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());
  Write(R"({"languages": ["English"], "texts": {"kmh": {"English": "km/h"}}})");
  EXPECT_EQ(dm::Localization::Get("kmh"), "km/h");
}

// ------------------------------------------------------------------------------------------
// Analytics with input it did not make itself

struct AnalyticsTest : dmtest::EngineTest {
  // Each line is parsed on its own, so a broken or half-written one throws and fails the test. A
  // missing file gives an empty list.
  std::vector<nlohmann::json> EventLines() {
    std::vector<nlohmann::json> out;
    std::ifstream in(dm::Analytics::EventsFilePath());
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
};
// A player's name off the network or a clipped text may carry bytes that are not UTF-8; the
// events file still gets every event, and the ones after it too.
TEST_F(AnalyticsTest, WritesEventsWhoseTextsAreNotUtf8) {
  // The byte ff can't occur in UTF-8 at all, while c3 in the next event begins a two-byte
  // character whose second byte is cut off.
  dm::Analytics::ReportEvent("Name\xff", "");
  dm::Analytics::ReportEvent("Nick", "caf\xc3");  // not JSON: kept as a text
  dm::Analytics::ReportEvent("After", "{\"3\": \"\"}");
  // By default nlohmann's dump throws on invalid UTF-8, which would lose the good event behind the
  // bad ones as well.
  ASSERT_NO_THROW(dm::Analytics::Flush());
  auto lines = EventLines();
  ASSERT_EQ(lines.size(), 3u);
  // This checks only that the text starts with Name. What stands in for the bad byte is left open.
  EXPECT_EQ(lines[0]["event"].get<std::string>().rfind("Name", 0), 0u);
  EXPECT_TRUE(lines[1]["payload"].is_string());
  EXPECT_EQ(lines[2]["event"], "After");
  EXPECT_EQ(lines[2]["payload"], nlohmann::json({{"3", ""}}));
  EXPECT_EQ(lines[2]["n"], 3);
}

// A full disk loses no event: the flush says so and keeps them for the next one.
TEST_F(AnalyticsTest, EventsThatCouldNotBeWrittenStayForTheNextFlush) {
  dm::Analytics::ReportEvent("LevelUp", "{\"3\": \"\"}");
  // On Linux this device opens normally and then fails writes as a full disk does, so the failure
  // shows while writing and not on opening.
  dm::Settings::Set("analytics.file", "/dev/full");
  {
    dmtest::LogCapture log;
    dm::Analytics::Flush();
    EXPECT_EQ(log.lines().size(), 1u);
  }
  dm::Settings::Set("analytics.file", dataDir_ + "/events.jsonl");
  dm::Analytics::Flush();
  auto lines = EventLines();
  // Exactly one line: the event was neither lost nor written twice.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "LevelUp");
  // The failed attempt used up no number, so the event is still the first.
  EXPECT_EQ(lines[0]["n"], 1);
}

}  // namespace
