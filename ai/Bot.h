#pragma once
// The bot players. A Bot plays one player slot; the AI module lets the bots
// think in turn on the machine that owns the game. Each time a bot thinks
// it lists what it could do (attack an enemy queen or base, gather a
// resource, consume into one of its bases, transfer boids to one of its
// queens), scores each of its units for each, commits every unit that
// scores for the single most important one and gives the orders through
// the bot controller, which carries them to the other machines too.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zaxel/ZaxelMath.h"

class BotController;
class Gatherable;
class PlayerInfo;
class SelectComp;
class UnitComp;

// The game controller's units: cog id -> select component.
using BotUnitTable = std::map<uint32_t, SelectComp*>;

// What every action of one think step shares. The pointers hold only for
// that step.
struct BotContext {
  const PlayerInfo* player = nullptr;
  BotController* controller = nullptr;
  // 2 W squared, W the world width, and a hundredth of it.
  float maxDistSq = 0.0f;
  float distScale = 1.0f;
};

struct BotWeights {
  float attackWeight = 0.7f;
  float otherWeight = 1.0f;
};

// One thing a bot can order its units to do, with the units scored for it.
class BotAction {
 public:
  enum Type : int32_t {
    kAttack = 0,
    kBaseConsume = 1,
    kBuildBase = 2,
    kDefensiveOrb = 3,
    kBuildQueen = 4,
    kGather = 5,
    kQueenConsume = 6,
    kTakeCover = 7,
    kTransfer = 8,
  };
  struct ScoredUnit {
    UnitComp* unit;
    float score;
  };

  BotAction(int32_t type, float weight, const BotContext& context, uint32_t targetId)
      : type(type), weight(weight), context(context), targetId(targetId) {}
  virtual ~BotAction() = default;
  BotAction(const BotAction&) = delete;
  BotAction& operator=(const BotAction&) = delete;

  // Orders every assigned unit to act on the target.
  virtual void Execute();
  virtual bool CanTarget(UnitComp& unit) const;
  virtual bool IsAvailable() const { return true; }
  // The same kind of action on the same target cog.
  virtual bool IsSameAction(const BotAction& other) const;
  virtual std::string Details() const = 0;
  // A copy for a unit to keep as its current bot action. It keeps the type
  // and the target's id only, so it never points at a cog that may go.
  virtual std::unique_ptr<BotAction> Clone() const = 0;
  virtual float Score(UnitComp& unit) const = 0;
  // The unit's order name ("Gather", "Attack", "Consume", "Transfer").
  virtual const char* OrderName() const = 0;

  // "type: <type name>\n\n<details>".
  std::string Describe() const;
  // Scores the unit (plus 10 when it already does this action) and keeps
  // it when the score is positive.
  void Evaluate(UnitComp& unit);
  // Highest score first; equal scores keep their order.
  void SortScored();
  // The best score times the weight; 0 with no scored unit.
  float GetImportance() const;
  // Moves the best unit to the assigned list, re-scores the rest, and
  // makes this action the unit's current bot action.
  UnitComp* AssignBest();
  void RemoveUnit(const UnitComp* unit);

  static const char* TypeName(int32_t type);

  int32_t type;
  float weight;
  std::vector<ScoredUnit> scored;
  std::vector<UnitComp*> assigned;
  BotContext context;
  uint32_t targetId;
};

class Bot {
 public:
  Bot() = default;
  // Plays for the player of that number. The player's record and the bot
  // controller are looked up at each think, so nothing outlives a match.
  explicit Bot(int32_t player) : mPlayer(player) {}
  virtual ~Bot() = default;
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // One think step. Idles without a game, a record of its player, a bot
  // controller or a world.
  virtual void Update();
  // The think step on the units of the table, with the context set.
  void Run(const BotUnitTable& units);

  void UpdateWeights();
  int32_t CountQueens() const;
  // 2 per boid and 50 per queen: the strength the weights follow.
  static float Strength(const PlayerInfo& player);
  // Rebuilds and scores the candidates; keeps those of positive importance.
  void Think(const BotUnitTable& units);
  // Commits the most important candidate's units.
  void Assign();
  const std::vector<std::unique_ptr<BotAction>>& GetCandidates() const { return mCandidates; }

  // 100 at distance 0, 0 at the diagonal of a square world.
  static float DistanceScore(const BotContext& context, const Vector3& a, const Vector3& b);
  static bool HasBase(const BotContext& context);
  // The unit carries the resource already, or its free swarm holds the
  // resource's points.
  static bool CanGatherMore(UnitComp& unit, const Gatherable& resource, uint32_t resourceId);

  int32_t mPlayer = 0;
  BotContext mContext;
  BotWeights mWeights;

 private:
  void AddCandidate(uint32_t id, SelectComp& select);

  std::vector<std::unique_ptr<BotAction>> mCandidates;
};
