#pragma once
// What the unit actions share: the acting unit's cog, its components and
// the logic frame time.

#include <memory>

#include "ai/FlockController.h"
#include "logic/units/UnitAction.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Cog.h"

namespace actions {

// Flock groups of a unit.
constexpr int kSwarm = 0;
constexpr int kCover = 1;
constexpr int kAttackers = 2;

float FrameTime();

inline PositionalCog* PlaceOf(UnitComp& unit) {
  Cog* owner = unit.GetOwner();
  return owner ? owner->GetPositional() : nullptr;
}

template <class T>
T* ComponentOf(Cog* cog) {
  return cog ? static_cast<T*>(cog->GetComponent(T::kCompID)) : nullptr;
}

inline void Idle(UnitComp& unit) { unit.SetAction(std::make_unique<IdleAction>()); }

inline void Halt(UnitComp& unit) {
  if (PositionalCog* place = PlaceOf(unit)) place->Velocity = Vector3();
}

// Every boid of the unit's flock into the group, from the other.
inline void MoveAll(FlockController& flock, int to, int from) {
  flock.MoveBoids(flock.GetNumBoids(), to, from);
}

}  // namespace actions
