// The object pool with timed return: things that come and go many times in a match (wheels
// knocked off, ejected drivers, sparks) are handed back after a while instead of being made and
// destroyed each time.
//
// What the game may rely on (tests/platform/pool_test.cpp proves each point):
// - Spawn(t, ...) gives an object of template t: one handed back earlier from the same template
//   (reactivated, placed and parented as asked; OnEnable runs again, OnCreate does not), else a
//   new instance. Spawned objects are the caller's until they are returned.
// - Return(go, seconds) hands an object back once `seconds` of game time have passed (0: at once,
//   inside the call; time scale 0 holds it). An object that came from Spawn is deactivated and
//   kept for the next Spawn of its template; any other object is destroyed. Returning an object
//   again replaces its earlier time; CancelReturn keeps it. An object destroyed meanwhile is
//   simply forgotten.
// - Kept objects belong to the scene: a scene change destroys them with everything else. A new
//   Engine starts with an empty pool and no returns pending.
#pragma once

#include <string>

#include "platform/engine.h"

namespace dm::Pool {

GameObject* Spawn(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
void Return(GameObject* go, float seconds = 0);
void CancelReturn(GameObject* go);
bool ReturnPending(const GameObject* go);
// Objects of the template's path kept for reuse.
int KeptCount(const std::string& templatePath);

}  // namespace dm::Pool
