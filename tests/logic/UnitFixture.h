#pragma once
// A small world for the units' tests: a core engine with the real AI and
// logic modules (the rest stand-ins), the game controller's tables, queens
// made through its "Create", and a test resource whose ResourceInterface
// records every call. Frames are stepped by hand: each unit's update with
// the logic frame time set, so the numbers of the rules can be followed.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ai/Attachable.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/Gatherable.h"
#include "logic/units/Queen.h"
#include "logic/units/Resource.h"
#include "logic/units/ResourceInterface.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitActions.h"
#include "support/EngineHost.h"

namespace unittest {

// A resource for the tests: a Gatherable, an Attachable and a select
// component; it attaches to a unit at once and lists what it was asked.
class TestResource : public CogOf<TestResource, PositionalCog>, public ResourceInterface {
 public:
  static void Register(CogClass& type);
  void WriteXML(XMLWriter&) override {}
  void ReadXML(XMLReader&) override {}
  void WriteBinary(BinaryStream&) override {}
  void ReadBinary(BinaryStream&) override {}
  void Init(uint32_t value) override;

  void Attach(uint32_t unit) override;
  void Follow(uint32_t unit) override;
  void Drop() override;
  void Consume(Vector3 point, uint32_t player) override;
  // The named function a flock's DropAttach sends.
  void DropCall();

  Gatherable mGather;
  Attachable mAttachable;
  SelectComp mSelect;
  std::vector<std::string> calls;
};

// Listens on "Game" beside the game controller and lists the calls the
// units make there.
class GameRecorder : public CogOf<GameRecorder, PlainCog> {
 public:
  static void Register(CogClass& type);
  void Init(uint32_t value) override;
  void Create(SpawnInfo record) { created.push_back(record); }
  void Remove(uint32_t id) { removed.push_back(id); }
  void AddPlayerBoids(int32_t player, int32_t count) { boidCalls.push_back({player, count}); }
  void KillPlayerBoids(int32_t player, int32_t count) { boidCalls.push_back({player, -count}); }

  std::vector<SpawnInfo> created;
  std::vector<uint32_t> removed;
  std::vector<std::pair<int32_t, int32_t>> boidCalls;
};

// An action that counts what the hand-over does to it.
struct ActionLog {
  int enters = 0;
  int exits = 0;
  int updates = 0;
  int deleted = 0;
};

class CountingAction : public UnitAction {
 public:
  CountingAction(ActionLog& log, int32_t type, int tag = 0) : mLog(log), mType(type), mTag(tag) {}
  ~CountingAction() override { ++mLog.deleted; }
  void Enter(UnitComp&) override { ++mLog.enters; }
  void Exit(UnitComp&) override { ++mLog.exits; }
  void Update(UnitComp&) override { ++mLog.updates; }
  bool IsSame(const UnitAction& other) const override {
    const auto* counting = dynamic_cast<const CountingAction*>(&other);
    return counting && counting->mType == mType && counting->mTag == mTag;
  }
  int32_t GetType() const override { return mType; }

 private:
  ActionLog& mLog;
  int32_t mType;
  int mTag;
};

class UnitFixture : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.05f;

  UnitFixture();
  void SetUp() override;

  LogicZaxel& Logic() { return *LogicZaxel::Instance(); }
  GameController& Game() { return *LogicZaxel::Instance()->mGame; }
  CogControl& Cogs() { return host.core->GetCogControl(); }
  CoreEngine& Core() { return *host.core; }

  // A queen of the player through the game controller's "Create", its
  // boids in group 0, its first idle already taken over (so the next order
  // is not dropped for it).
  Queen& MakeQueen(int32_t player, int32_t type, int32_t boids, const Vector3& at = Vector3(100, 0, 100));
  TestResource& MakeResource(const Vector3& at, int32_t colour, int32_t points = 25, int32_t worth = 25);
  // Every unit's update once at the frame time, in creation order.
  void Step(float frameTime = kStep);
  void Steps(int count, float frameTime = kStep);
  // Seconds at the fixture's step.
  void Run(float seconds);
  // The sum of the player's flocks, to compare with its record.
  int32_t FlockTotal(int32_t player);
  bool RemovalPending(uint32_t id) { return Game().GetPendingRemoval().count(id) != 0; }
  // The units that "Create" made of that kind since the fixture started.
  std::vector<SelectComp*> UnitsOfKind(int32_t kind);

  // A log for a counting action; it outlives the units that delete them.
  ActionLog& NewLog() { return logs.emplace_back(); }

  test::ScratchDir scratch;
  std::deque<ActionLog> logs;
  test::EngineHost host;
  GameRecorder* recorder = nullptr;
  std::vector<uint32_t> units;
};

}  // namespace unittest
