// The bot players' choices on small worlds of test units, and the bot
// controller's order record and "DoAction": the weights, the scores of the
// four actions, the ranking of candidates and units, the units' kept bot
// actions, and which orders reach which unit.

#include "ai/Bot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ai/BotActions.h"
#include "ai/FlockController.h"
#include "logic/PlayerInfo.h"
#include "logic/controllers/BotController.h"
#include "logic/units/Gatherable.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitActions.h"
#include "logic/units/UnitComp.h"
#include "support/EngineHost.h"

namespace {

// The orders the test units received, "<unit> <order> <target>".
std::vector<std::string>& Orders() {
  // The list lives inside the function, so it is built at first use and outlasts each test; SetUp
  // clears it, or orders of an earlier test would be counted in the next.
  static std::vector<std::string> orders;
  return orders;
}

// A queen or a base of the tests: a unit with a flock that logs its orders.
class BotTestUnit : public CogOf<BotTestUnit, PositionalCog> {
 public:
  // The component ids let other code find the flock, the unit and the selection on this cog. The
  // function names are the order names the controller is given, as in SendAction(id, "Gather",
  // ...), so a renamed entry would no longer match its order.
  static void Register(CogClass& type) {
    type.AddComponent<&BotTestUnit::flock>(FlockController::kCompID);
    type.AddComponent<&BotTestUnit::unit>(UnitComp::kCompID);
    type.AddComponent<&BotTestUnit::select>(SelectComp::kCompID);
    type.AddFunction("Gather", &BotTestUnit::Gather);
    type.AddFunction("Attack", &BotTestUnit::Attack);
    type.AddFunction("Consume", &BotTestUnit::Consume);
    type.AddFunction("Transfer", &BotTestUnit::Transfer);
    type.AddFunction("Move", &BotTestUnit::Move);
  }
  void WriteXML(XMLWriter&) override {}
  void ReadXML(XMLReader&) override {}
  void Init(uint32_t) override { unit.SetFlock(&flock); }

  // The text must keep the same form as BotWorld::Order builds, since the tests compare whole
  // strings.
  void Log(const char* order, uint32_t target) {
    Orders().push_back(std::to_string(mID) + " " + order + " " + std::to_string(target));
  }
  void Gather(uint32_t target) { Log("Gather", target); }
  void Attack(uint32_t target) { Log("Attack", target); }
  void Consume(uint32_t target) { Log("Consume", target); }
  void Transfer(uint32_t target) { Log("Transfer", target); }
  // A move has a point and no target, so it is logged with target 0. The log is what would show a
  // "Move" that got past the controller's refusal.
  void Move(Vector3) { Log("Move", 0); }

  FlockController flock;
  UnitComp unit;
  SelectComp select;
};

class BotTestResource : public CogOf<BotTestResource, PositionalCog> {
 public:
  static void Register(CogClass& type) {
    type.AddComponent<&BotTestResource::select>(SelectComp::kCompID);
    type.AddComponent<&BotTestResource::gatherable>(Gatherable::kCompID);
  }
  void WriteXML(XMLWriter&) override {}
  void ReadXML(XMLReader&) override {}

  SelectComp select;
  Gatherable gatherable;
};

// The quoted names are the ones Unit and Resource pass to CreateCog, so both places must change
// together.
CogTypeRegistrar<BotTestUnit> sUnit("BotTestUnit");
CogTypeRegistrar<BotTestResource> sResource("BotTestResource");

// Side of the square test ground. Its squared diagonal, 2 x 1000 x 1000, is the maxDistSq of the
// context.
constexpr float kWorld = 1000.0f;

class BotWorld : public ::testing::Test {
 protected:
  // The order matters: the host must run before cogs can be created, and the controller must exist
  // before Context() copies its pointer into the bot. The player record and the bot both carry
  // number 1, the default owner in Queen and Base.
  void SetUp() override {
    Orders().clear();
    host.Start();
    controller = static_cast<BotController*>(Cogs().CreateAndSetup("BotController"));
    player.number = 1;
    bot.mPlayer = 1;
    bot.mContext = Context();
  }

  CogControl& Cogs() { return host.core->GetCogControl(); }
  // Builds the context by hand for a 1000 by 1000 ground: maxDistSq is 2,000,000 and distScale a
  // hundredth of it, 20,000. The pointers lead to the fixture's own player and controller, so a
  // context must not be used beyond its test.
  BotContext Context() {
    BotContext context;
    context.player = &player;
    context.controller = controller;
    context.maxDistSq = 2.0f * kWorld * kWorld;
    context.distScale = 0.01f * context.maxDistSq;
    return context;
  }

  // A unit of the kind at (x, 0, z) with that many free boids; the bot's
  // player's units enter its record.
  BotTestUnit& Unit(int kind, int owner, float x, float z, int boids) {
    auto* cog = static_cast<BotTestUnit*>(Cogs().CreateCog("BotTestUnit"));
    cog->Position = Vector3(x, 0.0f, z);
    cog->Setup(0);
    cog->select.kind = kind;
    cog->select.player = owner;
    cog->flock.AddBoids(boids, 0);
    // The table holds a plain pointer into the cog, so an entry is valid just as long as the cog
    // lives.
    units[cog->GetID()] = &cog->select;
    if (owner == player.number) {
      player.units[cog->GetID()] = &cog->unit;
      // The count has to be kept by hand here, because gathering scores 0 for a player with no
      // base. Tests that expect a "Gather" order therefore create a base first.
      if (kind == SelectComp::kBase) ++player.bases;
    }
    return *cog;
  }
  BotTestUnit& Queen(float x, float z, int boids, int owner = 1) {
    return Unit(SelectComp::kQueen, owner, x, z, boids);
  }
  BotTestUnit& Base(float x, float z, int owner = 1) { return Unit(SelectComp::kBase, owner, x, z, 25); }
  // The default of 25 points lies below the 30 free boids the gathering queens are given, so such
  // a resource can be carried off. With more points than free boids the score would be 0.
  BotTestResource& Resource(float x, float z, int points = 25) {
    auto* cog = static_cast<BotTestResource*>(Cogs().CreateCog("BotTestResource"));
    cog->Position = Vector3(x, 0.0f, z);
    cog->Setup(0);
    cog->select.kind = SelectComp::kResource;
    cog->gatherable.Points = points;
    units[cog->GetID()] = &cog->select;
    return *cog;
  }
  std::string Order(const Cog& unit, const char* order, const Cog& target) {
    return std::to_string(unit.GetID()) + " " + order + " " + std::to_string(target.GetID());
  }
  // Goes the whole way from the unit table to orders sent, whereas bot.Think(units) is called
  // directly where a test looks at the candidates.
  void Think() { bot.Run(units); }

  // Members are destroyed in reverse order, so the host goes last, after the bot, the table and
  // the player record that point at its cogs.
  test::EngineHost host;
  BotController* controller = nullptr;
  PlayerInfo player;
  BotUnitTable units;
  Bot bot;
};

// Strength is twice the boids plus 50 for each queen. Both limits are exclusive: 300 and 50 leave
// the weights alone, 302 and 48 change them.
TEST_F(BotWorld, StrengthAboveThreeHundredAttacksBelowFiftyBuildsUpBetweenKeeps) {
  Queen(100, 100, 0);
  Queen(200, 100, 0);
  struct Case {
    int boids;
    int queens;  // of the two
    BotWeights before;
    BotWeights after;
  };
  // The odd pair matches neither outcome, so finding it afterwards proves that the weights were
  // left untouched and not set again.
  const BotWeights strong{1.0f, 0.2f}, weak{0.7f, 1.0f}, odd{0.5f, 0.5f};
  const Case cases[] = {
      {100, 2, odd, odd},                         // 2 x 100 + 50 x 2 = 300: no change
      {101, 2, odd, strong},                      // 302
      {0, 0, odd, weak},     {24, 0, odd, weak},  // 48
      {25, 0, odd, odd},                          // 50
  };
  for (const Case& c : cases) {
    player.boids = c.boids;
    // The same two units serve all the cases, so each case first turns both into bases and then
    // makes the wanted number queens. The boids come from player.boids, not from the flocks, which
    // are empty.
    for (auto& [id, select] : units) select->kind = SelectComp::kBase;
    for (int i = 0; i < c.queens; ++i) std::next(units.begin(), i)->second->kind = SelectComp::kQueen;
    bot.mWeights = c.before;
    bot.UpdateWeights();
    EXPECT_EQ(bot.CountQueens(), c.queens);
    EXPECT_FLOAT_EQ(bot.mWeights.attackWeight, c.after.attackWeight) << c.boids << " boids";
    EXPECT_FLOAT_EQ(bot.mWeights.otherWeight, c.after.otherWeight) << c.boids << " boids";
  }
}

// The second pair of points is 1000 apart on both axes, a squared distance of 2,000,000, exactly
// maxDistSq. The third gives 5,000,000 and a negative score, so callers must expect values below
// zero.
TEST_F(BotWorld, DistanceScoresAHundredAtZeroAndNothingAtTheDiagonal) {
  const BotContext context = Context();
  EXPECT_FLOAT_EQ(Bot::DistanceScore(context, Vector3(5, 0, 5), Vector3(5, 0, 5)), 100.0f);
  EXPECT_NEAR(Bot::DistanceScore(context, Vector3(0, 0, 0), Vector3(kWorld, 0, kWorld)), 0.0f, 1e-3f);
  EXPECT_LT(Bot::DistanceScore(context, Vector3(0, 0, 0), Vector3(kWorld, 0, 2 * kWorld)), 0.0f);
}

// The enemy at z 200 is 100 from each queen, and both have 30 boids, so nothing but the id can
// order them. The queens stand 200 apart, too far for a transfer, and there is no base to gather
// for.
TEST_F(BotWorld, EqualUnitsBothTakeTheWinningOrderLowerIdFirst) {
  BotTestUnit& a = Queen(100, 100, 30);
  BotTestUnit& b = Queen(100, 300, 30);
  BotTestUnit& enemy = Queen(100, 200, 30, 2);
  Think();
  EXPECT_EQ(Orders(), (std::vector<std::string>{Order(a, "Attack", enemy), Order(b, "Attack", enemy)}));
  EXPECT_FLOAT_EQ(a.unit.mBotImportance, b.unit.mBotImportance);
  EXPECT_EQ(a.unit.mBotAction->Describe(), "type: Attack\n\nTarget: " + std::to_string(enemy.GetID()));
}

// Both resources are 100 from the queen, so their importance ties and the lower id decides. With a
// single queen to send, the second candidate is left without a unit.
TEST_F(BotWorld, GatherCandidatesOfEqualImportanceRankByResourceIdAndOnlyTheFirstGetsUnits) {
  Base(500, 900);
  BotTestUnit& queen = Queen(500, 500, 30);
  BotTestResource& first = Resource(400, 500);
  Resource(600, 500);
  Think();
  // The queen gathers; the base, too far to consume into, stays out.
  EXPECT_EQ(Orders(), (std::vector<std::string>{Order(queen, "Gather", first)}));
  EXPECT_EQ(queen.unit.mBotAction->type, BotAction::kGather);
  EXPECT_EQ(queen.unit.mBotAction->targetId, first.GetID());
}

TEST_F(BotWorld, AUnitScoresTenMoreForTheActionItAlreadyDoes) {
  Base(500, 900);
  BotTestUnit& queen = Queen(500, 500, 30);
  Resource(500, 380);                             // nearer
  BotTestResource& current = Resource(500, 625);  // a little farther: 1.2 points less
  Think();
  // An assertion, because the next line reads the first entry and must not run on an empty list.
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_NE(Orders()[0], Order(queen, "Gather", current));
  // Actions are compared by kind and target id, so null pointers for the resource are enough to
  // mark what the queen is doing.
  GatherBotAction doing(1.0f, Context(), current.GetID(), nullptr, nullptr);
  queen.unit.mBotAction = doing.Clone();
  Orders().clear();
  Think();
  EXPECT_EQ(Orders(), (std::vector<std::string>{Order(queen, "Gather", current)}));
  // The score the unit keeps holds the bonus.
  EXPECT_NEAR(queen.unit.mBotImportance,
              Bot::DistanceScore(Context(), queen.Position, current.Position) + 10.0f, 1e-3f);
}

// The candidate list is checked first by itself, so an empty order list cannot be mistaken for a
// candidate that merely found no unit. Lifting the orb then yields one order, which shows that
// nothing else in this world held the queen back.
TEST_F(BotWorld, AnEnemyBehindItsOrbIsNoCandidate) {
  Queen(100, 100, 30);
  BotTestUnit& enemy = Queen(100, 200, 30, 2);
  enemy.unit.SetInvulnerable(true);
  bot.Think(units);
  EXPECT_TRUE(bot.GetCandidates().empty());
  Think();
  EXPECT_TRUE(Orders().empty());
  enemy.unit.SetInvulnerable(false);
  Think();
  EXPECT_EQ(Orders().size(), 1u);
}

// The ground distance decides and height is ignored. In squares, 70 gives 4900 and 50 by 50 gives
// 5000, which both pass; 71 gives 5041 and 50 by 51 gives 5101, which both fail.
TEST_F(BotWorld, BoidsGoOverOnlyToAQueenWithinSeventyUnitsInTheGroundPlane) {
  struct Case {
    float dx, dz, dy;
    bool transfers;
  };
  const Case cases[] = {{70.0f, 0.0f, 0.0f, true},
                        {50.0f, 50.0f, 300.0f, true},  // 70.7 on the ground
                        {50.0f, 51.0f, 0.0f, false},
                        {71.0f, 0.0f, 0.0f, false}};
  for (const Case& c : cases) {
    Orders().clear();
    BotTestUnit& full = Queen(200, 200, 50);
    // Without a transfer rate the action scores 0 at every distance, and the cases would say
    // nothing about reach.
    full.unit.mTransferRate = 2.0f;
    BotTestUnit& thin = Queen(200 + c.dx, 200 + c.dz, 10);
    thin.Position.y = c.dy;
    Think();
    if (c.transfers) {
      // The order names the receiving queen.
      EXPECT_EQ(Orders(), (std::vector<std::string>{Order(full, "Transfer", thin)})) << c.dx << ", " << c.dz;
      // The 40 equals the gap between the 50 boids of the giver and the 10 of the receiver.
      EXPECT_FLOAT_EQ(full.unit.mBotImportance, 40.0f);
    } else {
      EXPECT_TRUE(Orders().empty()) << c.dx << ", " << c.dz;
    }
    // The cogs live on in the host, so the pair must leave both tables, or the next case would
    // find four queens close together.
    for (BotTestUnit* queen : {&full, &thin}) {
      units.erase(queen->GetID());
      player.units.erase(queen->GetID());
    }
  }
  // A queen that moves no boids (the rate every queen of the game has) is
  // not held in a transfer that would never end.
  Orders().clear();
  BotTestUnit& full = Queen(200, 200, 50);
  // At 30 units this queen is well within reach, so the missing rate is what brings the score to
  // 0.
  BotTestUnit& thin = Queen(230, 200, 10);
  TransferBotAction transfer(1.0f, Context(), thin.GetID(), &thin.unit);
  EXPECT_FLOAT_EQ(transfer.Score(full.unit), 0.0f);
  Think();
  EXPECT_TRUE(Orders().empty());
}

// Calls Score directly on hand-made actions, step by step on the same queen. Later checks depend
// on the state left by earlier ones, so steps cannot be reordered freely.
TEST_F(BotWorld, TheScoresOfEachAction) {
  BotTestUnit& base = Base(500, 500);
  BotTestUnit& queen = Queen(500, 600, 30);
  BotTestUnit& enemy = Queen(500, 700, 30, 2);
  BotTestResource& resource = Resource(500, 550);
  const BotContext context = Context();
  const float toEnemy = Bot::DistanceScore(context, queen.Position, enemy.Position);
  const float toResource = Bot::DistanceScore(context, queen.Position, resource.Position);
  const float toBase = Bot::DistanceScore(context, base.Position, queen.Position);

  // The weight of 0.7 does not show in the scores expected below, which are the bare distance
  // score: Score leaves the action's weight out.
  AttackBotAction attack(0.7f, context, enemy.GetID(), &enemy.unit);
  GatherBotAction gather(1.0f, context, resource.GetID(), &resource, &resource.gatherable);
  ConsumeBotAction consume(1.0f, context, base.GetID(), &base.unit);
  EXPECT_FLOAT_EQ(attack.Score(queen.unit), toEnemy);
  EXPECT_FLOAT_EQ(attack.Score(base.unit), 0.0f);  // bases do not attack
  EXPECT_FLOAT_EQ(gather.Score(queen.unit), toResource);
  EXPECT_FLOAT_EQ(gather.Score(base.unit), 0.0f);
  EXPECT_FLOAT_EQ(consume.Score(queen.unit), 0.25f * toBase);
  EXPECT_FALSE(consume.CanTarget(base.unit));

  // An enemy listed among the queen's assailants is worth 50 points more as a target.
  queen.unit.mAssailants.push_back(enemy.GetID());
  EXPECT_FLOAT_EQ(attack.Score(queen.unit), toEnemy + 50.0f);

  // Carrying: no attack, 25 more per resource for consuming, and the
  // carried resource stays gatherable however few boids are free.
  queen.flock.AddAttach(&resource, 1);
  EXPECT_FLOAT_EQ(attack.Score(queen.unit), 0.0f);
  EXPECT_FLOAT_EQ(consume.Score(queen.unit), 0.25f * toBase + 25.0f);
  // With 100 points against 30 boids this resource would be too heavy to pick up, so the unchanged
  // score shows that carrying it already is what counts.
  resource.gatherable.Points = 100;
  EXPECT_FLOAT_EQ(gather.Score(queen.unit), toResource);
  // ... unless it is on its way to consume what it carries.
  queen.unit.mAction = std::make_unique<ConsumeAction>(&base.unit);
  EXPECT_FLOAT_EQ(gather.Score(queen.unit), 0.0f);
  // The consume order has to go first, or it could hide the reason for the zero that follows the
  // drop.
  queen.unit.mAction.reset();
  queen.flock.DropAllAttach(1);
  EXPECT_FLOAT_EQ(gather.Score(queen.unit), 0.0f);  // 30 free boids, 100 points
  // Exactly as many points as free boids is still enough.
  resource.gatherable.Points = 30;
  EXPECT_FLOAT_EQ(gather.Score(queen.unit), toResource);
  // The queen dropped the resource above, so a carried state now means that it is not hers to
  // take.
  resource.gatherable.state = GatherState::Carried;
  EXPECT_FLOAT_EQ(gather.Score(queen.unit), 0.0f);
  // Made free again so that the missing base alone explains the next zero.
  resource.gatherable.state = GatherState::Free;
  player.bases = 0;
  EXPECT_FLOAT_EQ(gather.Score(queen.unit), 0.0f);  // nowhere to take it

  queen.flock.KillBoids(30);
  EXPECT_FLOAT_EQ(attack.Score(queen.unit), 0.0f);
}

// Weight and context may differ, here 0.2 with an empty context, and the actions still count as
// the same. An equal target id with another kind does not.
TEST_F(BotWorld, ActionsAreTheSameByKindAndTargetId) {
  const BotContext context = Context();
  GatherBotAction a(1.0f, context, 7, nullptr, nullptr);
  GatherBotAction sameTarget(0.2f, BotContext(), 7, nullptr, nullptr);
  GatherBotAction otherTarget(1.0f, context, 8, nullptr, nullptr);
  ConsumeBotAction otherKind(1.0f, context, 7, nullptr);
  EXPECT_TRUE(a.IsSameAction(sameTarget));
  EXPECT_TRUE(a.IsSameAction(*a.Clone()));
  EXPECT_FALSE(a.IsSameAction(otherTarget));
  EXPECT_FALSE(a.IsSameAction(otherKind));
  // A candidate nobody scored for is worth nothing.
  EXPECT_FLOAT_EQ(a.GetImportance(), 0.0f);
  EXPECT_EQ(a.Describe(), "type: Gather\n\nTarget ID: 7");
  EXPECT_EQ(otherKind.Describe(), "type: Queen Consume\n\nTarget ID: 7");
  TransferBotAction transfer(1.0f, context, 9, nullptr);
  EXPECT_EQ(transfer.Describe(), "type: Transfer\n\n");
}

// The queen here belongs to player 2, so the bot's player record stays empty although the table
// has units and a resource.
TEST_F(BotWorld, APlayerWithoutUnitsOrdersNothing) {
  Queen(100, 200, 30, 2);
  Resource(300, 300);
  Think();
  EXPECT_TRUE(Orders().empty());
  // Without a game to play in, a bot idles.
  Bot idle(1);
  idle.Update();
  EXPECT_TRUE(Orders().empty());
}

TEST_F(BotWorld, TheUnitKeepsItsBotActionWhileItStaysTheSame) {
  Base(500, 900);
  BotTestUnit& queen = Queen(500, 500, 30);
  Resource(400, 500);
  Think();
  // Takes the plain address of the kept action, so the second think can be shown to leave the very
  // same object in place and not an equal copy.
  const BotAction* kept = &*queen.unit.mBotAction;
  Think();
  EXPECT_EQ(&*queen.unit.mBotAction, kept);
  EXPECT_EQ(Orders().size(), 2u);  // the order is given again each think
}

// ---- the order record and "DoAction" ----

class BotOrders : public BotWorld {
 protected:
  std::vector<std::string> Lines() { return host.core->GetConsole().GetLines(); }
  bool HasLine(const std::string& line) {
    // The lines are copied once into a local, because each call of Lines() returns a new vector
    // and begin and end must come from the same one.
    const std::vector<std::string> lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// Pins the byte layout, padding included, since the comparison covers all 40 bytes. A field added,
// moved or resized in BotOrder fails here.
TEST_F(BotOrders, TheRecordIsFortyBytesWithZeroPadding) {
  // Each byte of the two ids is different, so swapped fields or a changed byte order would show.
  BotOrder order = BotOrder::OnTarget(3, 0x11223344);
  order.unit = 0x55667788;
  uint8_t bytes[sizeof(BotOrder)];
  std::memcpy(bytes, &order, sizeof(bytes));
  // Read by offset: the player at 0, a flag set to 1 at 20, the target at 24 and the unit at 28,
  // low byte first, so 0x11223344 appears as 44 33 22 11.
  const uint8_t expected[40] = {3,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0,    0,    0,    0,
                                0,    0,    0,    0,    0, 0, 1, 0, 0, 0, 0x44, 0x33, 0x22, 0x11,
                                0x88, 0x77, 0x66, 0x55, 0, 0, 0, 0, 0, 0, 0,    0};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof(expected)), 0);
  Param block(std::string("Gather"), order);
  EXPECT_EQ(block.NumParams, 2u);
  // The order takes 40 of the 60 bytes and starts at byte 20, after the part that holds the name.
  EXPECT_EQ(block.DataSize, 60u);
  EXPECT_EQ(std::memcmp(block.data + 20, expected, sizeof(expected)), 0);
}

// Sends each case through the "BotList" function list, and not by a direct call, then checks both
// the unit's log and the console. The refused "Move" matters because the test unit does have a
// function of that name.
TEST_F(BotOrders, OnlyTheBotsOrdersWithATargetReachAUnitOfTheOrdersPlayer) {
  BotTestUnit& queen = Queen(100, 100, 30);
  BotTestUnit& enemy = Queen(200, 100, 30, 2);
  struct Case {
    const char* name;
    bool target, point, value;
    BotTestUnit* unit;
    std::string order;    // what the unit receives, "" for nothing
    std::string refusal;  // the refusal's reason, "" for none
  };
  const std::string own = std::to_string(queen.GetID()) + " ";
  const Case cases[] = {
      {"Gather", true, true, false, &queen, own + "Gather 77", ""},  // the target wins over the point
      {"Attack", true, false, true, &queen, own + "Attack 77", ""},
      {"Consume", true, false, false, &queen, own + "Consume 77", ""},
      {"Transfer", true, true, true, &queen, own + "Transfer 77", ""},
      {"Move", false, true, false, &queen, "", "order Move"},
      {"Gather", false, true, false, &queen, "", "Gather without a target"},
      {"Attack", false, false, true, &queen, "", "Attack without a target"},
      {"Gather", true, false, false, &enemy, "",
       "unit " + std::to_string(enemy.GetID()) + " is not player 1's"},
  };
  for (const Case& c : cases) {
    Orders().clear();
    BotOrder order;
    // The order claims player 1 in all cases, so the one for the enemy's queen fails on the owner
    // of the unit.
    order.player = 1;
    order.hasTarget = c.target;
    // The target is filled in even when hasTarget is false, so a refusal must come from the flag
    // and not from a zero id. The test units just log the number, so no cog 77 is needed.
    order.target = 77;
    order.hasPoint = c.point;
    order.hasValue = c.value;
    order.value = 5;
    order.unit = c.unit->GetID();
    Param block(std::string(c.name), order);
    host.core->CallFunction("BotList", "DoAction", block);
    EXPECT_EQ(Orders(), c.order.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.order});
    if (!c.refusal.empty()) {
      EXPECT_TRUE(HasLine("Refused DoAction from player 0: " + c.refusal)) << c.refusal;
    }
  }
}

TEST_F(BotOrders, AnOrderForACogThatIsGoneIsSkipped) {
  BotTestUnit& queen = Queen(100, 100, 30);
  // The id is read while the queen still lives; after the frame below the reference and her
  // entries in the unit tables must not be used.
  const uint32_t id = queen.GetID();
  Cogs().DestroyCog(&queen);
  host.RunFrames(1);
  // Counted after the frame has run, so that lines written during it are not taken for a refusal.
  // The orders must be skipped without any message.
  const size_t lines = Lines().size();
  controller->SendAction(id, "Gather", BotOrder::OnTarget(1, 5));
  controller->SendAction(9999, "Attack", BotOrder::OnTarget(1, 5));
  EXPECT_TRUE(Orders().empty());
  EXPECT_EQ(Lines().size(), lines);
}

TEST_F(BotOrders, ABlockFromTheNetworkOfTheWrongSizeIsDropped) {
  BotTestUnit& queen = Queen(100, 100, 30);
  BotOrder order = BotOrder::OnTarget(1, 42);
  order.unit = queen.GetID();
  Param made(std::string("Gather"), order);
  Param good = Param::FromNetwork(made.data, 2, 60);
  host.core->CallFunction("BotList", "DoAction", good);
  EXPECT_EQ(Orders(), (std::vector<std::string>{std::to_string(queen.GetID()) + " Gather 42"}));
  // Four bytes fewer than the 60 of a whole block cut off the end of the order. The count below
  // stays at 1, from the good block before.
  Param shortBlock = Param::FromNetwork(made.data, 2, 56);
  host.core->CallFunction("BotList", "DoAction", shortBlock);
  EXPECT_EQ(Orders().size(), 1u);
}

}  // namespace
