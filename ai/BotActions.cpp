/*
 * Scores units for the bots' four kinds of order and turns the chosen ones into orders. Evaluate
 * collects units with a positive score, SortScored puts the best in front, and GetImportance and
 * AssignBest rely on that front entry, so the sort must come before them. AssignBest moves units
 * from scored to assigned, and Execute sends one order for each of those. The subclasses supply
 * the score, in which 0 means refusal. A unit keeps only a clone without live pointers, which
 * serves to recognise the same action in a later think step.
 */
#include "ai/BotActions.h"

#include <algorithm>

#include "ai/FlockController.h"
#include "logic/PlayerInfo.h"
#include "logic/controllers/BotController.h"
#include "logic/units/Gatherable.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitAction.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Cog.h"

namespace {

// A unit scores this much more for the action it already does, so bots do
// not flip between actions of nearly the same worth.
constexpr float kSameActionBonus = 10.0f;
// An attack on a unit that attacks the scored one.
constexpr float kAssailantBonus = 50.0f;
// Consuming weighs the way home lightly and each carried resource heavily.
constexpr float kConsumeDistanceShare = 0.25f;
// Two carried resources add 50, twice what the distance share can reach at its best (0.25 * 100).
constexpr float kCarriedResourceScore = 25.0f;

// A missing cog or one without a position counts as standing at the default Vector3, so callers
// need no null test.
Vector3 PositionOf(const Cog* cog) {
  const PositionalCog* placed = cog ? const_cast<Cog*>(cog)->GetPositional() : nullptr;
  return placed ? placed->Position : Vector3();
}

Vector3 PositionOf(const UnitComp& unit) { return PositionOf(unit.GetOwner()); }

int32_t KindOf(const UnitComp& unit) {
  Cog* owner = unit.GetOwner();
  auto* select = owner ? static_cast<SelectComp*>(owner->GetComponent(SelectComp::kCompID)) : nullptr;
  return select ? select->kind : 0;
}

bool IsBase(const UnitComp& unit) { return KindOf(unit) == SelectComp::kBase; }

// The unit's free swarm (group 0) and carried resources (group 1).
int32_t FreeBoids(const UnitComp& unit) {
  return unit.mFlockController ? BotFlock::Count(*unit.mFlockController, 0) : 0;
}

bool Carries(const UnitComp& unit) {
  return unit.mFlockController && BotFlock::AttachCount(*unit.mFlockController, 1) > 0;
}

bool IsConsuming(const UnitComp& unit) {
  return unit.mAction && unit.mAction->GetType() == UnitAction::kConsume;
}

// The clone keeps no pointer that may outlive this think step.
BotContext Detached(const BotContext& context) {
  // Clones live on in the unit after the think step, when the player record and the controller may
  // be gone. With both null, Execute on a clone returns at once.
  BotContext copy = context;
  copy.player = nullptr;
  copy.controller = nullptr;
  return copy;
}

}  // namespace

// ---- flocks ----

namespace BotFlock {

int32_t Count(FlockController& flock, int group) {
  // Uses find rather than the index operator, which would add an empty group to a flock that lacks
  // one.
  auto found = flock.GetGroups().find(group);
  return found == flock.GetGroups().end() ? 0 : found->second.count;
}

int32_t AttachCount(FlockController& flock, int group) {
  auto found = flock.GetGroups().find(group);
  return found == flock.GetGroups().end() ? 0 : static_cast<int32_t>(found->second.attach.size());
}

bool Holds(FlockController& flock, int group, uint32_t cogId) {
  auto found = flock.GetGroups().find(group);
  if (found == flock.GetGroups().end()) return false;
  const AttachList& attach = found->second.attach;
  return std::any_of(attach.begin(), attach.end(),
                     [cogId](const AttachEntry& entry) { return entry.target.GetID() == cogId; });
}

}  // namespace BotFlock

// ---- the action base ----

const char* BotAction::TypeName(int32_t type) {
  // The order must match BotAction::Type, whose values index this table; kTransfer is the last
  // valid one, and other values give an empty name.
  static const char* const kNames[] = {"Attack",        "Base Consume", "Build Base",
                                       "Defensive Orb", "Build Queen",  "Gather",
                                       "Queen Consume", "Take Cover",   "Transfer"};
  return type >= 0 && type <= kTransfer ? kNames[type] : "";
}

std::string BotAction::Describe() const {
  return std::string("type: ") + TypeName(type) + "\n\n" + Details();
}

bool BotAction::CanTarget(UnitComp&) const { return true; }

bool BotAction::IsSameAction(const BotAction& other) const {
  return other.type == type && other.targetId == targetId;
}

void BotAction::Evaluate(UnitComp& unit) {
  if (!CanTarget(unit)) return;
  float score = Score(unit);
  // The bonus is added before the test for a positive score, and Score itself never includes it.
  if (unit.mBotAction && IsSameAction(*unit.mBotAction)) score += kSameActionBonus;
  if (score > 0.0f) scored.push_back({&unit, score});
}

void BotAction::SortScored() {
  std::stable_sort(scored.begin(), scored.end(),
                   [](const ScoredUnit& a, const ScoredUnit& b) { return a.score > b.score; });
}

float BotAction::GetImportance() const { return scored.empty() ? 0.0f : scored.front().score * weight; }

UnitComp* BotAction::AssignBest() {
  if (scored.empty()) return nullptr;
  // A copy, because the erase below would invalidate a reference into the vector.
  const ScoredUnit best = scored.front();
  scored.erase(scored.begin());
  assigned.push_back(best.unit);
  // The remaining units get their plain score, without the bonus for the action they already do,
  // so the order can change and is sorted again.
  for (ScoredUnit& entry : scored) entry.score = Score(*entry.unit);
  SortScored();
  UnitComp& unit = *best.unit;
  // A unit that already does this action keeps its present record; otherwise the clone replaces
  // it.
  if (!unit.mBotAction || !IsSameAction(*unit.mBotAction)) unit.mBotAction = Clone();
  // Stores the unit's own score as it was when chosen, not multiplied by the action's weight.
  unit.mBotImportance = best.score;
  return best.unit;
}

void BotAction::RemoveUnit(const UnitComp* unit) {
  std::erase_if(scored, [unit](const ScoredUnit& entry) { return entry.unit == unit; });
}

void BotAction::Execute() {
  if (!context.controller || !context.player) return;
  // One order serves all the assigned units, since it holds just the player's number and the
  // target's id.
  const BotOrder order = BotOrder::OnTarget(static_cast<uint32_t>(context.player->number), targetId);
  for (UnitComp* unit : assigned) {
    if (Cog* owner = unit->GetOwner()) context.controller->SendAction(owner->GetID(), OrderName(), order);
  }
}

// ---- gather ----

std::string GatherBotAction::Details() const { return "Target ID: " + std::to_string(targetId); }

std::unique_ptr<BotAction> GatherBotAction::Clone() const {
  // The clone has no resource pointers, so its Score is 0; it is good only for comparing type and
  // target id.
  return std::make_unique<GatherBotAction>(weight, Detached(context), targetId, nullptr, nullptr);
}

float GatherBotAction::Score(UnitComp& unit) const {
  // Bases do not gather, and a resource that is not free scores nothing.
  if (!mResource || IsBase(unit) || !mResource->IsFree()) return 0.0f;
  // Gathering needs a base, and a swarm that either holds this resource already or is large enough
  // to lift it.
  if (!Bot::CanGatherMore(unit, *mResource, targetId) || !Bot::HasBase(context)) return 0.0f;
  // A loaded unit on its way to consume is left to finish before it is sent to gather again.
  if (Carries(unit) && IsConsuming(unit)) return 0.0f;
  return Bot::DistanceScore(context, PositionOf(unit), PositionOf(mResourceCog));
}

// ---- attack ----

bool AttackBotAction::IsAvailable() const { return mTarget && !mTarget->mInvulnerable; }

std::string AttackBotAction::Details() const { return "Target: " + std::to_string(targetId); }

std::unique_ptr<BotAction> AttackBotAction::Clone() const {
  return std::make_unique<AttackBotAction>(weight, Detached(context), targetId, nullptr);
}

float AttackBotAction::Score(UnitComp& unit) const {
  // Bases, units without boids and units carrying resources do not attack.
  if (!mTarget || IsBase(unit) || unit.GetBoidCount() == 0 || Carries(unit)) return 0.0f;
  float score = Bot::DistanceScore(context, PositionOf(unit), PositionOf(*mTarget));
  const auto& assailants = unit.mAssailants;
  // At a distance score of 87.5, an enemy that is attacking this unit reaches 137.5, ahead of one
  // right beside it that is not (100).
  if (std::find(assailants.begin(), assailants.end(), targetId) != assailants.end()) score += kAssailantBonus;
  return score;
}

// ---- consume ----

bool ConsumeBotAction::CanTarget(UnitComp& unit) const { return KindOf(unit) == SelectComp::kQueen; }

std::string ConsumeBotAction::Details() const { return "Target ID: " + std::to_string(targetId); }

std::unique_ptr<BotAction> ConsumeBotAction::Clone() const {
  return std::make_unique<ConsumeBotAction>(weight, Detached(context), targetId, nullptr);
}

float ConsumeBotAction::Score(UnitComp& unit) const {
  if (!mTarget) return 0.0f;
  // Attach entries of group 1 are the carried resources; a unit without a flock carries none.
  const int32_t carried = unit.mFlockController ? BotFlock::AttachCount(*unit.mFlockController, 1) : 0;
  // A distance score of 80 with two resources gives 20 + 50 = 70. An empty-handed queen still gets
  // the distance share, so consuming remains a weak choice for it.
  return kConsumeDistanceShare * Bot::DistanceScore(context, PositionOf(*mTarget), PositionOf(unit)) +
         kCarriedResourceScore * static_cast<float>(carried);
}

// ---- transfer ----

std::unique_ptr<BotAction> TransferBotAction::Clone() const {
  return std::make_unique<TransferBotAction>(weight, Detached(context), targetId, nullptr);
}

float TransferBotAction::Score(UnitComp& unit) const {
  // A unit that moves no boids (a rate of 0, as every unit has in this
  // game) would sit in a transfer that never ends; it is not a giver.
  if (!mTarget || unit.mTransferRate <= 0.0f || Carries(unit)) return 0.0f;
  // Out of range means no score at all; the distance does not otherwise affect a transfer.
  if (!unit.OwnerWithinRangeXZ(PositionOf(*mTarget), kTransferRangeSq)) return 0.0f;
  // Boids go from the larger swarm to the smaller: 40 free boids against the target's 10 score 30.
  // The reverse gives -30, and a queen compared with itself gives 0.
  return static_cast<float>(FreeBoids(unit) - FreeBoids(*mTarget));
}
