/*
 * Tracks cars along a circuit by comparing each gate with the car's race record: a gate's trigger
 * passes the car to the race manager only when the record names that gate as its next one, and
 * hands over the gate that follows. The container gathers gates and start slots once, at creation,
 * and hierarchy order serves as driving order. Respawn triggers write their own object into the
 * same record. The arch effect and the start/finish arch only switch objects and a colour.
 */
#include "gameplay/modes/CheckPointsContainer.h"

#include <algorithm>

#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/RaceManager.h"
#include "platform/ui.h"
#include "state/GameData.h"

using namespace dm;

namespace {
const char* kPlayerColName = "PlayerCol";

// Compares world-axis boxes, so their ranges must meet on x, y and z together; faces that merely
// touch count as overlapping.
bool Overlap(const Bounds& a, const Bounds& b) {
  Vec3 amin = a.Min(), amax = a.Max(), bmin = b.Min(), bmax = b.Max();
  return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y &&
         amin.z <= bmax.z && amax.z >= bmin.z;
}
}  // namespace

// Goes through the body because a car's colliders may sit on child objects; the record has to be
// on the same object as the Rigidbody.
CarInfo* CarInfoOfCollider(Collider* c) {
  if (!c) return nullptr;
  Rigidbody* rb = c->attachedRigidbody();
  return rb ? rb->GetComponent<CarInfo>() : nullptr;
}

// ---------------------------------------------------------------------------------------------

void Checkpoint_Remove::OnStart() {
  if (GameObject* p = portalEndVFX.get()) p->SetActive(false);
}

void Checkpoint_Remove::ShowCheckpoint() {
  playing_ = true;
  if (GameObject* v = VFXStop.get()) v->SetActive(true);
  if (GameObject* p = portalEndVFX.get()) p->SetActive(false);
}

void Checkpoint_Remove::RemoveCheckpoint() {
  playing_ = false;
  if (GameObject* v = VFXStop.get()) v->SetActive(false);
  if (GameObject* p = portalEndVFX.get()) p->SetActive(true);
}

void Checkpoint_Remove::MakeMeGreen() {
  startColor = Color::Green();
}

// ---------------------------------------------------------------------------------------------

void CheckPointTrigger::OnCreate() {
  col = GetComponent<BoxCollider>();
  if (auto* sign = GetComponentInChildren<ui::Sprite>(true)) {
    bg = sign;
    oldColor = sign->color;
  }
  BoxCollider* c = col.get();
  if (!c) return;
  // The inner box must be sized before the outer one is widened. An authored 10 x 4 x 2 box gives
  // an inner 12.5 x 5 x 2.5 and an outer 20 x 4 x 2; in the reverse order the inner box would be
  // 25 wide.
  GameObject* inner = CreateObject(kPlayerColName, transform());
  auto* pc = inner->AddComponent<BoxCollider>();
  pc->SetTrigger(true);
  pc->SetCenter(c->center());
  pc->SetSize(c->size() * 1.25f);
  playerCol = pc;
  Vec3 s = c->size();
  c->SetSize({s.x * 2, s.y, s.z});
}

void CheckPointTrigger::OnTriggerEnter(Collider* other) {
  CarInfo* record = CarInfoOfCollider(other);
  if (!record || record->nextPoint.get() != gameObject()) return;
  RaceManager* rm = RaceManager::instance();
  if (!rm) return;
  // Bots pass by touching the wide outer box, while the player's car must also reach the narrower
  // inner one. Without an inner box the player's pass is not counted.
  if (rm->GetPlayerInfo() == record) {
    BoxCollider* inner = playerCol.get();
    if (!inner || !Overlap(other->bounds(), inner->bounds())) return;
  }
  CheckPointsContainer* cpc = GetComponentInParent<CheckPointsContainer>();
  rm->CarInfoEnteredCheckpoint(record, cpc ? cpc->GetNextPoint(transform()) : nullptr);
}

void CheckPointTrigger::ShowCheckPoint(bool isFinish) {
  // The arch is instantiated at the first showing and reused on later laps. With no path or no
  // template the gate still works, just without an arch.
  if (!checkpointVFX) {
    const std::string& path = GameData::GameSettings().checkpointPrefab;
    if (!path.empty())
      if (TemplateRef t = Engine::Get().LoadTemplate(path))
        if (GameObject* fx = Instantiate(*t, transform()))
          checkpointVFX = fx->GetComponent<Checkpoint_Remove>();
  }
  if (Checkpoint_Remove* fx = checkpointVFX.get()) {
    fx->ShowCheckpoint();
    if (isFinish) fx->MakeMeGreen();
  }
  if (isFinish)
    if (auto* sign = dynamic_cast<ui::Sprite*>(bg.get())) sign->color = Color::Green();
}

void CheckPointTrigger::HideCheckPoint() {
  if (Checkpoint_Remove* fx = checkpointVFX.get()) fx->RemoveCheckpoint();
}

// ---------------------------------------------------------------------------------------------

void ChangeRespawnPointTrigger::OnTriggerEnter(Collider* other) {
  CarInfo* record = CarInfoOfCollider(other);
  if (!record) return;
  Transform* parent = transform()->parent();
  GameObject* gate = parent ? parent->gameObject() : nullptr;
  if (!gate) return;
  // Accepting the current gate as well as the next lets a car that has just passed still pick up
  // the respawn point behind the gate. The trigger has to be a direct child of the gate, since its
  // parent is what gets compared.
  if (record->currentPoint.get() == gate || record->nextPoint.get() == gate)
    record->respawnTransform = gameObject();
}

// ---------------------------------------------------------------------------------------------

void StartFinObject::ShowLap(int /*lap*/, int /*maxLaps*/) {
  if (GameObject* s = start.get()) s->SetActive(false);
  if (GameObject* s = speed.get()) s->SetActive(true);
}

void StartFinObject::ShowFinish() {
  if (GameObject* s = start.get()) s->SetActive(false);
  if (GameObject* s = speed.get()) s->SetActive(false);
  if (GameObject* f = finish.get()) f->SetActive(true);
}

// ---------------------------------------------------------------------------------------------

void CheckPointsContainer::OnCreate() {
  checkpoints.clear();
  for (CheckPointTrigger* t : GetComponentsInChildren<CheckPointTrigger>(true))
    if (t->gameObject() != gameObject()) checkpoints.push_back(t->gameObject());
  startPoints.clear();
  for (StartPoints* sp : GetComponentsInChildren<StartPoints>(true)) {
    // Only the first StartPoints marker found supplies slots, because the loop breaks after one
    // round.
    for (Transform* slot : sp->transform()->children()) startPoints.push_back(slot->gameObject());
    break;
  }
}

Transform* CheckPointsContainer::StartPoint(int i) const {
  if (i < 0 || i >= static_cast<int>(startPoints.size())) return nullptr;
  GameObject* slot = startPoints[i].get();
  return slot ? &slot->transform() : nullptr;
}

int CheckPointsContainer::GateCount() const {
  return transform()->childCount();
}

Transform* CheckPointsContainer::GetNextPoint(Transform* checkpoint) const {
  if (!checkpoint) return nullptr;
  auto it = std::find(checkpoints.begin(), checkpoints.end(), checkpoint->gameObject());
  if (it == checkpoints.end()) return nullptr;
  ++it;
  // Wraps at the end of the lap: with four gates, index 3 is followed by index 0. A gate that no
  // longer exists gives null.
  GameObject* next = (it == checkpoints.end() ? checkpoints.front() : *it).get();
  return next ? &next->transform() : nullptr;
}

Transform* CheckPointsContainer::GetFirstNextPoint() const {
  return transform()->GetChild(1);
}

Transform* CheckPointsContainer::GetFirstCurrentPoint() const {
  return transform()->GetChild(0);
}

Transform* CheckPointsContainer::GetFirstRespawnPoint() const {
  Transform* start = transform()->GetChild(0);
  if (!start) return nullptr;
  // Counted among the gate's authored children: the inner player volume every gate makes for
  // itself is not a respawn point.
  std::vector<Transform*> authored;
  // Child 1 is preferred, child 0 is the fallback. With one authored child A plus the inner
  // volume, an unfiltered lookup of index 1 would return the volume; filtered, it returns A.
  for (Transform* c : start->children())
    if (c->gameObject()->name != kPlayerColName) authored.push_back(c);
  if (authored.empty()) return nullptr;
  return authored.size() > 1 ? authored[1] : authored[0];
}
