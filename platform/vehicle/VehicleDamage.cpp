// Damage: the contact hand-off to the parts and lights, loose wheels and the repair.
#include "platform/vehicle/VehicleDamage.h"

#include <cmath>

namespace dm {

void VehicleDamage::OnCreate() {
  if (wheels.empty()) {
    std::vector<WheelCollider*> found = GetComponentsInChildren<WheelCollider>(true);
    wheels.assign(found.begin(), found.end());
  }
  // The body parts (every receiver that is not a light), inactive ones included: a part parked
  // after it came off still belongs to the car and comes back with a repair.
  if (parts.empty())
    for (DamageReceiver* r : GetComponentsInChildren<DamageReceiver>(true))
      if (!dynamic_cast<VehicleLight*>(r)) parts.push_back(r);
  if (lights.empty()) {
    std::vector<VehicleLight*> found = GetComponentsInChildren<VehicleLight>(true);
    lights.assign(found.begin(), found.end());
  }
}

void VehicleDamage::OnCollision(const Collision& c) {
  float damage = onCollision ? onCollision(c) : c.impulse.Length() / 10000.0f;
  if (!(damage > 0) || c.contacts.empty()) return;
  Vec3 mean;
  for (auto& p : c.contacts) mean += p.point;
  ApplyDamage(mean / static_cast<float>(c.contacts.size()), damage);
}

void VehicleDamage::ApplyDamage(Vec3 point, float damage, bool everywhere) {
  repairNow = false;
  if (!std::isfinite(damage) || !point.IsFinite()) return;
  for (const Ref<DamageReceiver>& ref : parts) {
    DamageReceiver* part = ref.get();
    if (!part || !part->gameObject()->activeInHierarchy()) continue;
    if (everywhere || Vec3::Distance(part->DamagePoint(), point) < partDamageDistance)
      part->OnCollision(damage * partDamageMultiplier);
  }
  for (const Ref<VehicleLight>& ref : lights)
    if (VehicleLight* l = ref.get();
        l && (everywhere || Vec3::Distance(l->transform()->position(), point) < partDamageDistance))
      l->OnCollision(damage * lightDamageMultiplier);
}

GameObject* VehicleDamage::DetachWheel(WheelCollider* wheel) {
  if (!wheel || !wheel->gameObject()->activeSelf()) return nullptr;
  Vec3 p;
  Quat q;
  wheel->GetWorldPose(p, q);
  Rigidbody* car = wheel->attachedRigidbody();
  // Out from under the body, so it doesn't start inside the car.
  if (car) {
    float side = car->transform()->InverseTransformPoint(p).x < 0 ? -1.0f : 1.0f;
    p += car->transform()->right() * (side * (0.15f + 0.12f));
  }
  GameObject* loose = CreateObject(wheel->gameObject()->name + "_Loose");
  loose->transform().SetPositionAndRotation(p, q);
  // A wheel is a short drum across the car: its hull from two rings of points.
  std::vector<Vec3> hull;
  for (int i = 0; i < 12; ++i) {
    float a = static_cast<float>(i) * kPi / 6;
    for (float x : {-0.12f, 0.12f})
      hull.push_back({x, std::sin(a) * wheel->radius, std::cos(a) * wheel->radius});
  }
  auto* mc = loose->AddComponent<MeshCollider>();
  mc->SetConvex(true);
  mc->SetMesh(hull, {0, 1, 2});
  auto* rb = loose->AddComponent<Rigidbody>();
  rb->SetMass(std::max(wheel->mass, 1.0f));
  if (car) rb->SetVelocity(car->GetPointVelocity(p));
  if (GameObject* model = wheel->wheelModel.get()) model->SetActive(false);
  wheel->gameObject()->SetActive(false);
  looseWheels.push_back(loose);
  return loose;
}

void VehicleDamage::OnUpdate() {
  if (!repairNow) return;
  if (onRepair) onRepair();
  for (const Ref<DamageReceiver>& part : parts)
    if (DamageReceiver* p = part.get()) p->OnRepair();
  for (const Ref<VehicleLight>& light : lights)
    if (VehicleLight* l = light.get()) l->OnRepair();
  for (const Ref<WheelCollider>& wheel : wheels) {
    WheelCollider* w = wheel.get();
    if (!w) continue;
    if (!w->gameObject()->activeSelf()) w->gameObject()->SetActive(true);
    if (GameObject* model = w->wheelModel.get()) model->SetActive(true);
  }
  for (auto& loose : looseWheels)
    if (GameObject* g = loose.get()) Destroy(g);
  looseWheels.clear();
  ++repairs_;
  repairNow = false;
}

}  // namespace dm
