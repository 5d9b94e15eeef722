/*
 * Runs one bot's think step, from looking up its player to sending orders. Update fills mContext,
 * which is valid only until Update resets it, and Run does the work in a fixed order: weights
 * first, since candidates copy them when created, then Think to build and score candidates, a sort
 * by importance, Assign and Execute. Assign gives units to the front candidate only, so the sort
 * must come before it.
 */
#include "ai/Bot.h"

#include <algorithm>

#include "ai/BotActions.h"
#include "ai/FlockController.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/PlayerInfo.h"
#include "logic/units/Gatherable.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "physics/HeightMap.h"

namespace {

// Above it a bot attacks, below the other it builds up; between, the
// weights stay as they were.
constexpr float kStrongAbove = 300.0f;
constexpr float kWeakBelow = 50.0f;
constexpr float kBoidStrength = 2.0f;
constexpr float kQueenStrength = 50.0f;
constexpr BotWeights kStrongWeights{1.0f, 0.2f};
constexpr BotWeights kWeakWeights{0.7f, 1.0f};

template <class C>
C* ComponentOf(Cog* cog, uint32_t compId) {
  // The cast is unchecked, so compId must be the id of class C.
  return cog ? static_cast<C*>(cog->GetComponent(compId)) : nullptr;
}

int32_t QueensOf(const PlayerInfo& player) {
  int32_t queens = 0;
  for (const auto& [id, unit] : player.units) {
    auto* select = ComponentOf<SelectComp>(unit->GetOwner(), SelectComp::kCompID);
    queens += select && select->kind == SelectComp::kQueen;
  }
  return queens;
}

}  // namespace

void Bot::Update() {
  LogicZaxel* logic = LogicZaxel::Instance();
  GameController* game = logic ? logic->mGame : nullptr;
  if (!game || !logic->mBots) return;
  auto record = game->GetPlayers().find(mPlayer);
  if (record == game->GetPlayers().end()) return;
  const float width = HeightMap::GetWorldWidth();
  // A width of 0 would make distScale 0, and DistanceScore divides by it.
  if (width <= 0.0f) return;
  mContext.player = &record->second;
  mContext.controller = logic->mBots;
  mContext.maxDistSq = 2.0f * width * width;
  mContext.distScale = 0.01f * mContext.maxDistSq;
  Run(game->GetUnits());
  mContext = BotContext();
}

void Bot::Run(const BotUnitTable& units) {
  UpdateWeights();
  Think(units);
  if (mCandidates.empty()) return;
  // Stable, so candidates of equal importance keep the order of the unit table.
  std::stable_sort(mCandidates.begin(), mCandidates.end(),
                   [](const std::unique_ptr<BotAction>& a, const std::unique_ptr<BotAction>& b) {
                     return a->GetImportance() > b->GetImportance();
                   });
  Assign();
  // Candidates behind the first have no assigned units, so their Execute sends nothing.
  for (const std::unique_ptr<BotAction>& candidate : mCandidates) candidate->Execute();
  mCandidates.clear();
}

void Bot::UpdateWeights() {
  if (!mContext.player) return;
  const float strength = Strength(*mContext.player);
  // 120 boids and one queen make 290, which changes nothing: a bot that was strong stays strong
  // until it falls below 50.
  if (strength > kStrongAbove) {
    mWeights = kStrongWeights;
  } else if (strength < kWeakBelow) {
    mWeights = kWeakWeights;
  }
}

int32_t Bot::CountQueens() const { return mContext.player ? QueensOf(*mContext.player) : 0; }

float Bot::Strength(const PlayerInfo& player) {
  return kBoidStrength * static_cast<float>(player.boids) +
         kQueenStrength * static_cast<float>(QueensOf(player));
}

void Bot::Think(const BotUnitTable& units) {
  mCandidates.clear();
  if (!mContext.player) return;
  for (const auto& [id, select] : units) {
    if (select) AddCandidate(id, *select);
  }
  const auto& own = mContext.player->units;
  std::vector<std::unique_ptr<BotAction>> kept;
  for (std::unique_ptr<BotAction>& candidate : mCandidates) {
    if (!candidate->IsAvailable()) continue;
    // Every unit of the player is offered to every available candidate, so one unit may be scored
    // in several until Assign takes it.
    for (const auto& [id, unit] : own) candidate->Evaluate(*unit);
    candidate->SortScored();
    if (candidate->GetImportance() > 0.0f) kept.push_back(std::move(candidate));
  }
  mCandidates = std::move(kept);
}

void Bot::AddCandidate(uint32_t id, SelectComp& select) {
  Cog* owner = select.GetOwner();
  const bool own = select.player == mContext.player->number;
  // A resource that already belongs to this player yields no candidate.
  if (select.kind == SelectComp::kResource && !own) {
    if (auto* resource = ComponentOf<Gatherable>(owner, Gatherable::kCompID)) {
      mCandidates.push_back(
          std::make_unique<GatherBotAction>(mWeights.otherWeight, mContext, id, owner, resource));
    }
    return;
  }
  // Enemy queens and bases both become attack targets, while an own base is consumed into and an
  // own queen receives transfers.
  if (select.kind != SelectComp::kBase && select.kind != SelectComp::kQueen) return;
  auto* target = ComponentOf<UnitComp>(owner, UnitComp::kCompID);
  if (!target) return;
  if (!own) {
    mCandidates.push_back(std::make_unique<AttackBotAction>(mWeights.attackWeight, mContext, id, target));
  } else if (select.kind == SelectComp::kBase) {
    mCandidates.push_back(std::make_unique<ConsumeBotAction>(mWeights.otherWeight, mContext, id, target));
  } else {
    mCandidates.push_back(std::make_unique<TransferBotAction>(mWeights.otherWeight, mContext, id, target));
  }
}

void Bot::Assign() {
  if (mCandidates.empty()) return;
  BotAction& first = *mCandidates.front();
  // Ends because AssignBest takes one unit out of the list on each pass; it also ends early if the
  // new scores of the rest are no longer positive.
  while (first.GetImportance() > 0.0f) {
    UnitComp* unit = first.AssignBest();
    // Keeps a committed unit from being ordered by another candidate as well.
    for (const std::unique_ptr<BotAction>& candidate : mCandidates) candidate->RemoveUnit(unit);
  }
}

float Bot::DistanceScore(const BotContext& context, const Vector3& a, const Vector3& b) {
  // With a world width of 100, maxDistSq is 20000 and distScale 200, so units 50 apart score
  // (20000 - 2500) / 200 = 87.5. The score falls with the squared distance, slowly at first.
  return (context.maxDistSq - (a - b).LengthSquared()) / context.distScale;
}

bool Bot::HasBase(const BotContext& context) { return context.player && context.player->bases > 0; }

bool Bot::CanGatherMore(UnitComp& unit, const Gatherable& resource, uint32_t resourceId) {
  FlockController* flock = unit.mFlockController;
  if (!flock) return false;
  return BotFlock::Holds(*flock, 1, resourceId) || BotFlock::Count(*flock, 0) >= resource.Points;
}
