// The scene's vehicle list and spawning, the kit's settings, the player's controls, the car
// camera and the customisation helpers.
#include <cmath>

#include "platform/vehicle.h"

namespace dm {

namespace {
// Keeps the current vehicle manager in g_manager and hangs the player's car, its camera and its
// handling preset on it. A spawn goes from template to checked object and, for the player, on to
// RegisterPlayer, which lists the car, points the camera at it and applies the selected preset.
// Settings and controls are process-wide objects read at the time of use, so a change shows at the
// next call. The camera eases its field of view in OnUpdate and places itself in OnLateUpdate; the
// customisation setters check values before touching wheels.
Ref<VehicleSceneManager> g_manager;
}  // namespace

VehicleSceneManager* VehicleSceneManager::Instance() {
  return g_manager.get();
}

// Returns the manager in post, or builds one when the slot is empty or its holder is being
// destroyed. Instance, by contrast, creates nothing and can return null.
VehicleSceneManager& VehicleSceneManager::Get() {
  if (VehicleSceneManager* m = g_manager.get(); m && !m->IsDestroying()) return *m;
  GameObject* go = Engine::Get().CreateObject("VehicleSceneManager");
  auto* m = go->AddComponent<VehicleSceneManager>();
  // Inside a template's build OnCreate waits for the batch: take the post now, so the next car
  // of the same build finds this manager.
  g_manager = m;
  return *m;
}

// An extra manager leaves a living holder in post, so activePlayerVehicle and the vehicle list
// stay with the first one.
void VehicleSceneManager::OnCreate() {
  if (!g_manager || g_manager->IsDestroying()) g_manager = this;
}

// A manager replaced while it was being destroyed must not clear its successor's post, hence the
// comparison.
void VehicleSceneManager::OnDestroy() {
  if (g_manager.get() == this) g_manager.reset();
}

// The four events are function-local statics, built on first use and shared by the whole process,
// so listeners can subscribe before a manager exists.
Event<VehicleController*>& VehicleSceneManager::OnVehicleSpawned() {
  static Event<VehicleController*> e;
  return e;
}
Event<VehicleController*>& VehicleSceneManager::OnVehicleDestroyed() {
  static Event<VehicleController*> e;
  return e;
}
Event<VehicleAiController*>& VehicleSceneManager::OnAIVehicleSpawned() {
  static Event<VehicleAiController*> e;
  return e;
}
Event<VehicleAiController*>& VehicleSceneManager::OnAIVehicleDestroyed() {
  static Event<VehicleAiController*> e;
  return e;
}

void VehicleSceneManager::Add(VehicleController* c) {
  for (auto& v : vehicles_)
    if (v.get() == c) return;
  std::erase_if(vehicles_, [](const Ref<VehicleController>& r) { return !r; });
  vehicles_.push_back(c);
}

void VehicleSceneManager::Remove(VehicleController* c) {
  std::erase_if(vehicles_, [c](const Ref<VehicleController>& r) { return !r || r.get() == c; });
}

// Puts the player's car first even if it was not added to the list, and skips it in the loop so it
// does not appear twice. With player B and a list A, B, C the result is B, A, C.
std::vector<VehicleController*> VehicleSceneManager::allVehicles() const {
  std::vector<VehicleController*> out;
  VehicleController* player = activePlayerVehicle.get();
  if (player && !player->IsDestroying()) out.push_back(player);
  for (auto& v : vehicles_)
    if (VehicleController* c = v.get(); c && c != player && !c->IsDestroying()) out.push_back(c);
  return out;
}

VehicleController* VehicleSceneManager::SpawnVehicle(const Template& t, Vec3 pos, Quat rot,
                                                     bool registerAsPlayer, bool isControllable,
                                                     bool isEngineRunning) {
  if (!pos.IsFinite() || !rot.IsFinite()) {
    Log::Alert("vehicle: spawn of \"" + t.path() + "\" at a pose that is not a number refused");
    return nullptr;
  }
  GameObject* go = Engine::Get().Instantiate(t, pos, rot);
  if (!go) return nullptr;
  // The check needs a built object, so a refused template has already been instantiated and must
  // be destroyed again before returning null.
  if (std::string why = CheckVehicle(go); !why.empty()) {
    Log::Alert("vehicle: template \"" + t.path() + "\" refused: " + why);
    Engine::Get().Destroy(go);
    return nullptr;
  }
  auto* car = go->GetComponent<VehicleController>();
  car->canControl = isControllable;
  car->engineRunning = isEngineRunning;
  if (registerAsPlayer) Get().RegisterPlayer(car, isControllable, isEngineRunning);
  return car;
}

void VehicleSceneManager::RegisterPlayer(VehicleController* car, bool isControllable,
                                         bool isEngineRunning) {
  activePlayerVehicle = car;
  if (!car) return;
  car->canControl = isControllable;
  car->engineRunning = isEngineRunning;
  car->externalController = false;
  Add(car);
  if (VehicleCamera* cam = activePlayerCamera.get()) cam->SetTarget(car);
  // Runs last because SetBehavior applies the preset to activePlayerVehicle, which was set above.
  // Choosing the stored index again gives a new player car the current handling.
  SetBehavior(VehicleSettings::Instance().behaviorSelectedIndex);
}

void VehicleSceneManager::DeRegisterPlayer() {
  if (VehicleCamera* cam = activePlayerCamera.get()) cam->RemoveTarget();
  activePlayerVehicle.reset();
}

bool VehicleSceneManager::SetBehavior(int index) {
  auto& s = VehicleSettings::Instance();
  if (index < 0 || index >= static_cast<int>(s.behaviorTypes.size())) {
    Log::Error("vehicle: no behaviour preset " + std::to_string(index));
    return false;
  }
  // The index is kept even when there is no player car; RegisterPlayer applies it later.
  s.behaviorSelectedIndex = index;
  if (VehicleController* car = activePlayerVehicle.get())
    car->ApplyBehaviour(s.behaviorTypes[index]);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Settings

bool VehicleMixer::SetFloat(const std::string& key, float v) {
  auto it = floats.find(key);
  if (it == floats.end() || !std::isfinite(v)) return false;
  it->second = v;
  return true;
}
bool VehicleMixer::GetFloat(const std::string& key, float& v) const {
  auto it = floats.find(key);
  if (it == floats.end()) return false;
  v = it->second;
  return true;
}

namespace {
VehicleSettings MakeSettings() {
  VehicleSettings s;
  BehaviourPreset simulator;
  simulator.name = "Simulator";
  simulator.steerHelperAngular = 0.05f;
  BehaviourPreset racing;
  racing.name = "Racing";
  racing.steerHelperAngular = 0.2f;
  racing.angularDragHelper = 1.0f;
  BehaviourPreset drift;
  drift.name = "Drift";
  drift.steerHelperAngular = 0.02f;
  drift.rearSideGrip = 0.75f;
  drift.handbrakeRearGrip = 0.3f;
  drift.counterSteering = true;
  // behaviorSelectedIndex and SetBehavior count by this order: 0 is Racing, 1 Simulator, 2 Drift.
  // Reordering would change what a stored index selects.
  s.behaviorTypes = {racing, simulator, drift};
  return s;
}
}  // namespace

VehicleSettings& VehicleSettings::Instance() {
  static VehicleSettings s = MakeSettings();
  return s;
}
void VehicleSettings::Reset() {
  Instance() = MakeSettings();
}

// ---------------------------------------------------------------------------------------------
// Controls

VehicleControls& VehicleControls::Instance() {
  static VehicleControls c;
  return c;
}
void VehicleControls::Reset() {
  Instance() = VehicleControls();
}

// Merges keyboard and touch input by taking the stronger of the two per control. It also advances
// the button easing by dt, so a second call in the same frame would move the buttons further.
VehicleInputs VehicleControls::Current(float dt) {
  auto& s = VehicleSettings::Instance();
  VehicleInputs in;
  auto key = [](const std::string& k) { return Input::GetKey(k); };
  in.throttle = key(s.throttleKey) || key("up") ? 1.0f : 0.0f;
  in.brake = key(s.brakeKey) || key("down") ? 1.0f : 0.0f;
  in.steer = (key(s.rightKey) || key("right") ? 1.0f : 0.0f) -
             (key(s.leftKey) || key("left") ? 1.0f : 0.0f);
  in.handbrake = key(s.handbrakeKey) ? 1.0f : 0.0f;
  in.boost = key(s.boostKey) ? 1.0f : 0.0f;
  // Touch buttons ease in and out so taps don't jerk the car.
  for (TouchButton* b : {&gas, &brake, &left, &right, &handbrake, &nitro})
    b->input = mathf::MoveTowards(b->input, b->pressed ? 1.0f : 0.0f, dt * 8);
  // The easing above runs before this exit, so buttons keep following their pressed state while
  // touch control is off. At 8 per second a full press takes 0.125 s.
  if (!s.mobileControllerEnabled) return in;
  in.handbrake = std::max(in.handbrake, handbrake.input);
  in.boost = std::max(in.boost, nitro.input);
  float steer = 0;
  switch (s.mobileController) {
    case MobileController::TouchScreen:
      in.throttle = std::max(in.throttle, gas.input);
      in.brake = std::max(in.brake, brake.input);
      steer = right.input - left.input;
      break;
    case MobileController::Gyro:
      in.throttle = std::max(in.throttle, gas.input);
      in.brake = std::max(in.brake, brake.input);
      steer = Input::acceleration().x * s.gyroSensitivity;
      break;
    case MobileController::SteeringWheel:
      in.throttle = std::max(in.throttle, gas.input);
      in.brake = std::max(in.brake, brake.input);
      steer = steeringWheelMaxAngle > 0 ? steeringWheelAngle / steeringWheelMaxAngle : 0;
      break;
    case MobileController::Joystick:
      // One stick axis serves both pedals: y = -0.4 gives throttle 0 and brake 0.4.
      in.throttle = std::max(in.throttle, std::max(joystick.y, 0.0f));
      in.brake = std::max(in.brake, std::max(-joystick.y, 0.0f));
      steer = joystick.x;
      break;
  }
  // The larger deflection wins, whichever way it points: with the right key held (1), a touch
  // value of -0.6 is ignored, while -1.4 wins and is clamped to -1. NaN or infinity leaves the
  // keyboard's steer.
  if (std::isfinite(steer) && std::fabs(steer) > std::fabs(in.steer))
    in.steer = std::clamp(steer, -1.0f, 1.0f);
  return in;
}

// ---------------------------------------------------------------------------------------------
// Camera

void VehicleCamera::OnCreate() {
  if (!actualCamera) actualCamera = GetComponentInChildren<Camera>(true);
  if (VehicleSceneManager* m = VehicleSceneManager::Instance(); m && !m->activePlayerCamera)
    m->activePlayerCamera = this;
  // Marks the starting mode as seen, so OnUpdate reacts to later changes of cameraMode and not to
  // the initial value.
  lastMode_ = cameraMode;
}

void VehicleCamera::SetTarget(VehicleController* car) {
  playerCar = car;
}
void VehicleCamera::RemoveTarget() {
  playerCar.reset();
}

// Cycles the counter through 0 to 5 and casts it to the mode; modes numbered above 5 are reached
// by setting cameraMode directly.
void VehicleCamera::ChangeCamera() {
  ++cameraSwitchCount;
  if (cameraSwitchCount >= 6) cameraSwitchCount = 0;
  cameraMode = static_cast<CameraMode>(cameraSwitchCount);
}

void VehicleCamera::ResetCameraToTps() {
  // ChangeCamera raises 10 to 11, which is past the limit and wraps to mode 0.
  cameraSwitchCount = 10;
  ChangeCamera();
}

Routine VehicleCamera::GarageFov() {
  co_await WaitForSeconds(garageFovDelay);
  targetFieldOfView = garageFieldOfView;
}

void VehicleCamera::OnUpdate() {
  if (cameraMode != lastMode_) {
    lastMode_ = cameraMode;
    if (cameraMode == CameraMode::FLY || cameraMode == CameraMode::GAMEOVER) targetFieldOfView = 60;
    if (cameraMode == CameraMode::GARAGE) {
      // Entering the garage again restarts the delay; without the stop, two routines could be
      // waiting at once.
      StopRoutine(garageRoutine_);
      garageRoutine_ = StartRoutine(GarageFov());
    }
  }
  // Eases at 60 degrees per second: going from 60 to 45 takes a quarter of a second.
  fieldOfView = mathf::MoveTowards(fieldOfView, targetFieldOfView, Engine::Get().deltaTime() * 60);
  if (Camera* c = actualCamera.get()) c->fieldOfView = fieldOfView;
}

void VehicleCamera::OnLateUpdate() {
  VehicleController* car = playerCar.get();
  int mode = static_cast<int>(cameraMode);
  if (!car || mode > 5) return;
  Transform* me = transform();
  Transform* ct = car->transform();
  Vec3 p = ct->position();
  Vec3 fwd = ct->forward();
  // Dropping the vertical part keeps the follow distance level when the car pitches on a ramp. A
  // car pointing exactly up or down has no level direction left, so the world's forward stands in.
  fwd.y = 0;
  fwd = fwd.Normalized();
  if (fwd.SqrLength() == 0) fwd = Vec3::Forward();
  switch (cameraMode) {
    case CameraMode::TPS:
      me->SetPosition(p - fwd * tpsDistance + Vec3::Up() * tpsHeight);
      me->LookAt(p + Vec3::Up());
      break;
    case CameraMode::FPS:
      me->SetPositionAndRotation(ct->TransformPoint({0, 1.2f, 0.4f}), ct->rotation());
      break;
    case CameraMode::WHEEL:
      me->SetPositionAndRotation(ct->TransformPoint({-1.1f, 0.4f, 1.0f}), ct->rotation());
      break;
    case CameraMode::FIXED:
      me->SetPosition(p + fixedPosition);
      me->LookAt(p);
      break;
    case CameraMode::CINEMATIC: {
      // The offset turns 20 degrees per second, so a full circle around the car takes 18 s.
      float a = static_cast<float>(Engine::Get().time()) * 20.0f;
      me->SetPosition(p + Quat::Euler(0, a, 0) * Vec3(0, 3, -8));
      me->LookAt(p);
      break;
    }
    case CameraMode::TOP:
      me->SetPositionAndRotation(p + Vec3::Up() * topHeight,
                                 Quat::Euler(90, ct->eulerAngles().y, 0));
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Customisation

namespace VehicleCustomization {

bool ChangeWheels(VehicleController* car, int index) {
  auto& wheels = VehicleSettings::Instance().wheels;
  if (!car || index < 0 || index >= static_cast<int>(wheels.size())) {
    Log::Error("vehicle: no wheel set " + std::to_string(index));
    return false;
  }
  // Loaded before the loop so that a failed load returns with the old wheel models still in place.
  TemplateRef t = Engine::Get().LoadTemplate(wheels[index]);
  if (!t) return false;
  for (WheelCollider* w : car->allWheelColliders) {
    if (GameObject* old = w->wheelModel.get()) Engine::Get().Destroy(old);
    GameObject* model = Engine::Get().Instantiate(*t, w->transform()->root());
    w->wheelModel = model;
    Vec3 p;
    Quat q;
    w->GetWorldPose(p, q);
    if (model) model->transform().SetPositionAndRotation(p, q);
  }
  return true;
}

namespace {
void ForAxle(VehicleController* car, bool front, const std::function<void(WheelCollider*)>& f) {
  if (!car) return;
  WheelCollider* pair[2] = {front ? car->FrontLeftWheelCollider : car->RearLeftWheelCollider,
                            front ? car->FrontRightWheelCollider : car->RearRightWheelCollider};
  for (WheelCollider* w : pair)
    if (w) f(w);
}
// NaN, infinity and out-of-range values are logged and refused, and the setters then leave both
// wheels as they were; the limits themselves are accepted.
bool Good(float v, float lo, float hi, const char* what) {
  if (std::isfinite(v) && v >= lo && v <= hi) return true;
  Log::Error(std::string("vehicle: refused ") + what + " " + std::to_string(v));
  return false;
}
}  // namespace

void SetFrontCambers(VehicleController* car, float degrees) {
  if (Good(degrees, -45, 45, "camber"))
    ForAxle(car, true, [&](WheelCollider* w) { w->camber = degrees; });
}
void SetRearCambers(VehicleController* car, float degrees) {
  if (Good(degrees, -45, 45, "camber"))
    ForAxle(car, false, [&](WheelCollider* w) { w->camber = degrees; });
}
void SetFrontSuspensionsDistances(VehicleController* car, float distance) {
  if (Good(distance, 0.01f, 2, "suspension distance"))
    ForAxle(car, true, [&](WheelCollider* w) { w->suspensionDistance = distance; });
}
void SetRearSuspensionsDistances(VehicleController* car, float distance) {
  if (Good(distance, 0.01f, 2, "suspension distance"))
    ForAxle(car, false, [&](WheelCollider* w) { w->suspensionDistance = distance; });
}

}  // namespace VehicleCustomization

}  // namespace dm
