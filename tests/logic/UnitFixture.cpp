/*
 * Sets up a small unit world and moves it on by hand instead of by engine frames. SetUp links the
 * game files, starts the host and then resets state that would carry over between tests. MakeQueen
 * sends "Create" through the engine and files the new id in units, and Step updates just the ids
 * held there. TestResource and GameRecorder append what they are asked to plain lists, which the
 * tests compare afterwards.
 */
#include "logic/UnitFixture.h"

#include <filesystem>
#include <fstream>

#include "ai/AIZaxel.h"

namespace unittest {

static CogTypeRegistrar<TestResource> sTestResource("TestResource");

void TestResource::Register(CogClass& type) {
  type.AddComponent<&TestResource::mGather>(Gatherable::kCompID);
  type.AddComponent<&TestResource::mAttachable>(Attachable::kCompID);
  type.AddComponent<&TestResource::mSelect>(SelectComp::kCompID);
  type.AddFunction("Drop", &TestResource::DropCall);
}

void TestResource::Init(uint32_t) {
  mSelect.kind = SelectComp::kResource;
  mGather.SetResourceInterface(this);
}

// Holder and attached state are set in the same call, so a test needs no frames between asking for
// the resource and having it carried.
void TestResource::Attach(uint32_t unit) {
  calls.push_back("Attach " + std::to_string(unit));
  mAttachable.SetHolder(unit);
  mGather.SetAttached();
}

void TestResource::Follow(uint32_t unit) { calls.push_back("Follow " + std::to_string(unit)); }

void TestResource::Drop() {
  calls.push_back("Drop");
  mAttachable.SetHolder(0);
}

void TestResource::Consume(Vector3 point, uint32_t player) {
  calls.push_back("Consume " + std::to_string(player));
}

// Goes through the Gatherable instead of calling this class's own Drop, so the component takes
// part in the drop.
void TestResource::DropCall() { mGather.Drop(); }

static CogTypeRegistrar<GameRecorder> sGameRecorder("GameRecorder");

void GameRecorder::Register(CogClass& type) {
  type.AddFunction("Create", &GameRecorder::Create);
  type.AddFunction("Remove", &GameRecorder::Remove);
  type.AddFunction("AddPlayerBoids", &GameRecorder::AddPlayerBoids);
  type.AddFunction("KillPlayerBoids", &GameRecorder::KillPlayerBoids);
}

// The subscription lets calls made on "Game" reach this cog too, by the functions registered
// above.
void GameRecorder::Init(uint32_t) { CoreEngine::Instance()->Subscribe("Game", this); }

namespace {

ModuleFactories Factories() {
  ModuleFactories factories = test::StubModules();
  factories.ai = &CreateAIZaxel;
  factories.logic = &CreateLogicZaxel;
  return factories;
}

// The staged game folder's files, linked into the test's own folder: the
// real unit files, settings, screens and particles (with the graphics and
// sound modules stood in for, no model, texture or sound is loaded).
void LinkGameFolder() {
  const std::filesystem::path game = QV_GAME_DIR_PATH;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(game)) {
    // The link gets a bare file name, so it lands in the current directory, which must already be
    // the test's own folder. A name that exists there makes this call throw.
    std::filesystem::create_symlink(entry.path(), entry.path().filename());
  }
}

}  // namespace

UnitFixture::UnitFixture() : host(Factories()) {}

void UnitFixture::SetUp() {
  LinkGameFolder();
  host.Start();
  SeedRandom(7);
  // The shared queen values and the regeneration clock belong to no single unit, so they are put
  // back here lest an earlier test's changes alter the numbers.
  Queen::Shared() = Queen::SharedCombat();
  UnitComp::RegenClock() = 0.0f;
  Logic().mFrameTime = kStep;
  recorder = static_cast<GameRecorder*>(Cogs().CreateAndSetup("GameRecorder"));
}

Queen& UnitFixture::MakeQueen(int32_t player, int32_t type, int32_t boids, const Vector3& at) {
  Param block(SpawnInfo(SpawnInfo::kQueen, at, player, boids, type));
  Core().CallFunction("Game", "Create", block);
  // The new queen is taken to be the table's last entry, the highest id, so "Create" must have
  // added her before this line.
  const uint32_t id = std::prev(Game().GetUnits().end())->first;
  units.push_back(id);
  auto* queen = static_cast<Queen*>(Cogs().AccessCog(id));
  queen->mUnit.StepAction();
  return *queen;
}

// Made directly, not through "Create", and not filed in units, so Step passes it by.
TestResource& UnitFixture::MakeResource(const Vector3& at, int32_t colour, int32_t points, int32_t worth) {
  auto* resource = static_cast<TestResource*>(Cogs().CreateAndSetup("TestResource"));
  resource->Position = at;
  resource->mGather.colour = colour;
  resource->mGather.Points = points;
  resource->mGather.Worth = worth;
  return *resource;
}

void UnitFixture::Step(float frameTime) {
  Logic().mFrameTime = frameTime;
  for (uint32_t id : units) {
    // Looked up by id on each step, since a unit may be gone by now; a missing cog or one without
    // a UnitComp is skipped.
    Cog* cog = Cogs().AccessCog(id);
    if (auto* unit = cog ? static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID)) : nullptr)
      unit->Update();
  }
}

void UnitFixture::Steps(int count, float frameTime) {
  for (int i = 0; i < count; ++i) Step(frameTime);
}

// Adding a half rounds to the nearest step, so a quotient just below a whole number does not lose
// one: 1 second gives 20 steps of 0.05.
void UnitFixture::Run(float seconds) { Steps(static_cast<int>(seconds / kStep + 0.5f)); }

int32_t UnitFixture::FlockTotal(int32_t player) {
  int32_t total = 0;
  for (const auto& [id, select] : Game().GetUnits()) {
    if (select->player != player) continue;
    // Units without a flock controller add nothing to the sum.
    if (auto* flock =
            static_cast<FlockController*>(select->GetOwner()->GetComponent(FlockController::kCompID))) {
      total += flock->GetNumBoids();
    }
  }
  return total;
}

std::vector<SelectComp*> UnitFixture::UnitsOfKind(int32_t kind) {
  std::vector<SelectComp*> found;
  for (const auto& [id, select] : Game().GetUnits()) {
    if (select->kind == kind) found.push_back(select);
  }
  return found;
}

}  // namespace unittest
