// The queen's orders: each named function builds its unit action and
// queues it on the queen's unit component, where it takes over at the next
// update. An order whose target id names no positional cog, or a cog
// without the component the order needs, leaves the queen's actions as
// they are.

#include <cmath>
#include <memory>

#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/Gatherable.h"
#include "logic/units/Queen.h"
#include "logic/units/UnitActions.h"
#include "zaxel/CoreEngine.h"

namespace {

// The squared horizontal range of the orders that approach a target.
constexpr float kOrderRange = 5000.0f;
// Building a base needs the queen on the point itself.
constexpr float kBuildRange = 0.0f;
constexpr float kFoldTime = 3.0f;

PositionalCog* TargetOf(uint32_t id) {
  Cog* cog = CoreEngine::Instance()->GetCogControl().AccessCog(id);
  return cog ? cog->GetPositional() : nullptr;
}

template <class T>
T* ComponentOf(Cog* cog, uint32_t compId) {
  return cog ? static_cast<T*>(cog->GetComponent(compId)) : nullptr;
}

bool IsFinite(const Vector3& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

std::unique_ptr<UnitAction> Approach(Cog* target, std::unique_ptr<UnitAction> inner, float range) {
  return std::make_unique<ApproachAction>(true, target, std::move(inner), range);
}

}  // namespace

void Queen::AttackOrder(uint32_t target) {
  PositionalCog* cog = TargetOf(target);
  auto* unit = ComponentOf<UnitComp>(cog, UnitComp::kCompID);
  if (!unit || unit->mInvulnerable) return;
  mUnit.SetAction(Approach(cog, std::make_unique<AttackAction>(unit), kOrderRange));
}

void Queen::Suicide(uint32_t target) {
  PositionalCog* cog = TargetOf(target);
  auto* unit = ComponentOf<UnitComp>(cog, UnitComp::kCompID);
  if (!unit || unit->mInvulnerable) return;
  mUnit.SetAction(Approach(cog, std::make_unique<SuicideAction>(unit), kOrderRange));
}

void Queen::Move(Vector3 point) {
  if (!IsFinite(point)) return;
  mSound.Play("Hover");
  mUnit.SetAction(std::make_unique<MoveAction>(point));
}

void Queen::Gather(uint32_t target) {
  PositionalCog* cog = TargetOf(target);
  auto* gather = ComponentOf<Gatherable>(cog, Gatherable::kCompID);
  if (!gather) return;
  mSound.Play("Gather");
  mUnit.SetAction(Approach(cog, std::make_unique<GatherAction>(gather), kOrderRange));
}

void Queen::Transfer(uint32_t target) {
  PositionalCog* cog = TargetOf(target);
  auto* unit = ComponentOf<UnitComp>(cog, UnitComp::kCompID);
  if (!unit) return;
  mSound.Play("Transfering");
  mUnit.SetAction(Approach(cog, std::make_unique<TransferAction>(unit), kOrderRange));
}

void Queen::BuildBase(uint32_t basePoint) {
  PositionalCog* cog = TargetOf(basePoint);
  auto* select = ComponentOf<SelectComp>(cog, SelectComp::kCompID);
  // Only a base point: the finished base removes the target.
  if (!select || select->kind != SelectComp::kBasePoint) return;
  mSound.Play("Building");
  mUnit.SetAction(Approach(cog,
                           std::make_unique<BuildBaseAction>(BuildBaseAction::kBaseBuildTime,
                                                             BuildBaseAction::kBaseCost, basePoint),
                           kBuildRange));
}

void Queen::Consume(uint32_t target) {
  LogicZaxel* logic = LogicZaxel::Instance();
  if (target == 0 || !logic || !logic->mGame) return;
  const auto& units = logic->mGame->GetUnits();
  auto found = units.find(target);
  if (found == units.end() || !found->second) return;
  Cog* owner = found->second->GetOwner();
  auto* unit = ComponentOf<UnitComp>(owner, UnitComp::kCompID);
  if (!unit || !owner->GetPositional()) return;
  mUnit.SetAction(Approach(owner, std::make_unique<ConsumeAction>(unit), kOrderRange));
}

void Queen::Fold(Vector3 point) {
  if (!IsFinite(point)) return;
  mUnit.SetAction(std::make_unique<FoldAction>(point, kFoldTime));
}

void Queen::Stop() {
  mUnit.Release();
  mUnit.SetAction(std::make_unique<IdleAction>());
}
