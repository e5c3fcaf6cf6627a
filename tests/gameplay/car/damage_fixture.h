// Cars of the catalogue on a flat ground inside a match stand-in, with spies in place of the HUD,
// the notices and photo mode, for the car's health, damage and stats.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "content/content.h"
#include "gameplay/car/CarDeadVFX.h"
#include "gameplay/car/CarHealth.h"
#include "gameplay/car/CarHealthBar.h"
#include "gameplay/car/CarNetwork.h"
#include "gameplay/car/CarStats.h"
#include "gameplay/car/PlayerHealthBar.h"
#include "gameplay/car/VehicleDamageMembers.h"
#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/MatchHud.h"
#include "gameplay/modes/MatchNotices.h"
#include "gameplay/modes/MatchPhotoMode.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/sound.h"
#include "platform/vehicle.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace dmtest {

// What the match's HUD, notices and photo mode were asked, in one list, in order.
struct Calls {
  std::vector<std::string> list;
  void Add(std::string s) { list.push_back(std::move(s)); }
  int Count(const std::string& s) const {
    int n = 0;
    for (auto& l : list) n += l == s ? 1 : 0;
    return n;
  }
};

class SpyHud : public MatchHud {
 public:
  Calls* calls = nullptr;
  void StartRace() override {}
  void StartFreemode() override {}
  void ShowGameOver(bool win, int stars, int oldStars) override {
    calls->Add("game over " + std::to_string(win) + " " + std::to_string(stars) + " " +
               std::to_string(oldStars));
  }
  void ShowOnlineRoomName() override {}
  void ShowRaceHud() override {}
  void HideRaceHud() override {}
  bool CountdownShown() const override { return false; }
  void SetCountDownText(int) override {}
  void HideCountdown() override {}
  bool RacePositionShown() const override { return false; }
  void SetRacePosition(int, int) override {}
  bool RaceLapsShown() const override { return false; }
  void SetRaceLaps(int, int) override {}
  void SetRaceTime(float, const std::vector<float>&) override {}
  void ShowWrongDirection(float) override {}
  void HideWrongDirection() override {}
  void ShowNewRecord() override {}
};

class SpyNotices : public MatchNotices {
 public:
  Calls* calls = nullptr;
  void ShowCommon(const std::string& s) override { calls->Add("notice " + s); }
  void ShowDestroyed(const std::string& who, const std::string& by) override {
    calls->Add("destroyed " + who + (by.empty() ? "" : " by " + by));
  }
};

class SpyPhotoMode : public MatchPhotoMode {
 public:
  Calls* calls = nullptr;
  void HidePanelAfterDeath() override { calls->Add("photo mode closed"); }
};

class SpyHealthBar : public PlayerHealthBar {
 public:
  float hp = -1, max = -1;
  int shown = 0;
  void ShowCarHealth(float carHp, float maxHp) override {
    hp = carHp;
    max = maxHp;
    ++shown;
  }
};

// A networked car as online play would present it: its owner, its owner's published properties,
// and the remote calls it was asked to send.
class FakeNetwork : public CarNetwork {
 public:
  bool mine = false;
  std::string owner = "U1", nick = "Rival";
  std::map<std::string, float> props;
  std::vector<std::string> sent;
  bool IsMine() const override { return mine; }
  std::string OwnerUserId() const override { return owner; }
  std::string OwnerNickName() const override { return nick; }
  int OwnerInt(const std::string& key, int def) const override {
    auto it = props.find(key);
    return it == props.end() ? def : static_cast<int>(it->second);
  }
  float OwnerFloat(const std::string& key, float def) const override {
    auto it = props.find(key);
    return it == props.end() ? def : it->second;
  }
  void SendWreck(const std::string& car, const std::string& who) override {
    sent.push_back("RPCWreck " + car + " '" + who + "'");
  }
  void SendRepair(const std::string& car) override { sent.push_back("RPCRepair " + car); }
};

class FakeDerbyRoom : public DerbyRoom {
 public:
  std::string leader;
  std::vector<std::string> points;
  void AddPointToPlayer(const std::string& killer, const std::string& victim) override {
    points.push_back("'" + killer + "' killed '" + victim + "'");
  }
  std::string CurrentLeader() const override { return leader; }
};

class DamageTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    dm::Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
    dm::VehicleControls::Reset();
    RegisterContent(engine());
    GameData::SetGraphicQuality(1);
    SessionData* s = SessionData::Instance();
    s->MultiplayerMode = false;
    s->singleMode = SessionData::SingleMode::Race;
    dm::GameObject* ground = dm::CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<dm::BoxCollider>()->SetSize({600, 1, 600});
    // The match as the cars see it: a bootstrap that has not resolved a mode (its object never
    // woke), the HUD, the notices and photo mode.
    dm::GameObject* boot = dm::CreateObject("GameModManager");
    boot->SetActive(false);
    GameModManager::Instance = boot->AddComponent<GameModManager>();
    dm::GameObject* screens = dm::CreateObject("Screens");
    hud = screens->AddComponent<SpyHud>();
    hud->calls = &calls;
    MatchHud::Current = hud;
    notices = screens->AddComponent<SpyNotices>();
    notices->calls = &calls;
    MatchNotices::Current = notices;
    photo = screens->AddComponent<SpyPhotoMode>();
    photo->calls = &calls;
    MatchPhotoMode::Current = photo;
    bar = screens->AddComponent<SpyHealthBar>();
    PlayerHealthBar::Current = bar;
  }

  // The catalogue car `index`, as the spawner makes it: the player's, or a bot (AI-driven).
  dm::VehicleController* Player(int index, dm::Vec3 pos, dm::Quat rot = dm::Quat::Identity()) {
    GameData::SetPlayerCar(index);
    dm::GameObject* spot = dm::CreateObject("Spawn");
    spot->transform().SetPositionAndRotation(pos, rot);
    return CarSpawner::SpawnPlayerOffline(&spot->transform());
  }
  dm::VehicleController* Bot(int index, dm::Vec3 pos, dm::Quat rot = dm::Quat::Identity()) {
    dm::TemplateRef t = GameData::LoadCarPrefab(index);
    EXPECT_TRUE(t);
    dm::VehicleController* car =
        dm::VehicleSceneManager::SpawnVehicle(*t, pos, rot, false, false, true);
    // Driven by the AI, which stands still while the car may not be controlled.
    car->canControl = false;
    car->gameObject()->AddComponent<dm::VehicleAiController>();
    car->gameObject()->AddComponent<CarHealth>();
    return car;
  }
  static CarHealth* Health(dm::VehicleController* car) {
    return car ? car->GetComponent<CarHealth>() : nullptr;
  }
  // Catalogue indexes (the cars' files in name order).
  static constexpr int kBolt = 0, kBrute = 5, kScrap = 8;

  Calls calls;
  SpyHud* hud = nullptr;
  SpyNotices* notices = nullptr;
  SpyPhotoMode* photo = nullptr;
  SpyHealthBar* bar = nullptr;
};

}  // namespace dmtest
