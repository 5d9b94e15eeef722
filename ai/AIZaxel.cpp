/*
 * Runs the AI work of each frame from Update: travelers, then followers, flocks and bots. The
 * components are held as plain pointers in lists that they enter and leave themselves, while the
 * bots are created and deleted here. Bots take turns through an index kept between frames, so a
 * small number per frame still reaches all of them in time. CreateAIZaxel sets the process-wide
 * instance and the destructor clears it.
 */
#include "ai/AIZaxel.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "ai/Attachable.h"
#include "ai/Bot.h"
#include "ai/FlockController.h"
#include "ai/Follower.h"
#include "ai/Traveler.h"
#include "logic/LogicZaxel.h"
#include "logic/units/AbilityInfo.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"
#include "zaxel/ZaxelTemplates.h"

namespace {

AIZaxel* gInstance = nullptr;

// Walks a list up to the length it had at the start: a component that
// joins during the walk (a named function creating a cog) starts next
// frame, and one that leaves cannot make the walk run past the end.
template <class T>
void UpdateEach(const std::vector<T*>& list) {
  const size_t count = list.size();
  // Indexing instead of iterators matters here, because a component that joins can make the vector
  // reallocate. When one leaves, an entry that moves into a slot already passed waits for the next
  // frame.
  for (size_t i = 0; i < count && i < list.size(); ++i) list[i]->Update();
}

}  // namespace

AIZaxel::AIZaxel() = default;

AIZaxel::~AIZaxel() {
  DeleteBots();
  // The test keeps the destruction of an older module from clearing the pointer to a newer one.
  if (gInstance == this) gInstance = nullptr;
}

AIZaxel* AIZaxel::Instance() { return gInstance; }

Zaxel* CreateAIZaxel() {
  gInstance = new AIZaxel();
  return gInstance;
}

void AIZaxel::Start() {
  NumBotAisToRunPerFrame = 1;
  mNextBot = 0;
  // Read last, so that values from the file replace the ones set above.
  ReadConfig();
}

void AIZaxel::ReadConfig() {
  // The reader's open failure is fatal; the module does well without it.
  std::error_code error;
  // With the error code passed in, a failed file query does not throw and counts as a missing
  // file.
  if (!std::filesystem::is_regular_file(kConfigFile, error)) {
    GetConsole().AddLine(std::string(kConfigFile) + " not found, AI defaults used");
    return;
  }
  XMLReader reader;
  reader.Open(kConfigFile);
  if (reader.BeginElement("serializable")) {
    reader.Read("RunFlocks", RunFlocks);
    reader.Read("RunBots", RunBots);
    reader.Read("ObjInfo", ObjInfo);
    reader.Read("NumBotAisToRunPerFrame", NumBotAisToRunPerFrame);
    reader.EndElement("serializable");
  }
  reader.Close();
}

void AIZaxel::ShutDown() {
  mMeshes.LeakCheck();
  DeleteBots();
}

void AIZaxel::RegisterTypes() {
  // The registry is given the addresses of these creators, so they are static and outlive this
  // call.
  static ComponentCreatorOf<Traveler> sTraveler;
  static ComponentCreatorOf<Attachable> sAttachable;
  static ComponentCreatorOf<Follower> sFollower;
  static ComponentCreatorOf<FlockController> sFlock;
  static ComponentCreatorOf<AbilityInfo> sAbilityInfo;
  CompControl& registry = CoreEngine::Instance()->GetCompControl();
  registry.RegisterComp(Traveler::kCompID, &sTraveler);
  registry.RegisterComp(Attachable::kCompID, &sAttachable);
  registry.RegisterComp(Follower::kCompID, &sFollower);
  registry.RegisterComp(FlockController::kCompID, &sFlock);
  registry.RegisterComp(AbilityInfo::kCompID, &sAbilityInfo);
}

bool AIZaxel::OwnsTheGame() {
  LogicZaxel* logic = LogicZaxel::Instance();
  // No logic module counts as single player. In a network game only the server gets true; a client
  // has mMultiplayer set and mServer clear, which gives false.
  return !logic || !logic->mMultiplayer || logic->mServer;
}

void AIZaxel::Update() {
  UpdateEach(mTravelers);
  UpdateEach(mFollowers);
  if (RunFlocks) UpdateEach(mFlocks);
  if (RunBots && OwnsTheGame()) RunBotsInTurn();
  if (ObjInfo) PrintObjInfo();
}

void AIZaxel::AddBot(int player) { mBots.push_back(new Bot(player)); }

void AIZaxel::DeleteBots() {
  for (Bot* bot : mBots) delete bot;
  // Emptying the list makes a second call harmless, which is needed because both ShutDown and the
  // destructor come here.
  mBots.clear();
}

void AIZaxel::RunBotsInTurn() {
  const int total = static_cast<int>(mBots.size());
  // Capped at the number of bots, so that none runs twice in one frame.
  const int n = std::min(NumBotAisToRunPerFrame, total);
  // Also keeps the modulo below from dividing by zero when there are no bots.
  if (n <= 0) return;
  // DeleteBots leaves the index as it was, so it can lie beyond a list that was filled again with
  // fewer bots.
  if (mNextBot >= total || mNextBot < 0) mNextBot = 0;
  // With 5 bots, 2 per frame and mNextBot at 4, bots 4 and 0 run, and the next frame starts at (4
  // + 2) % 5 = 1.
  for (int i = 0; i < n; ++i) mBots[static_cast<size_t>((mNextBot + i) % total)]->Update();
  mNextBot = (mNextBot + n) % total;
}

void AIZaxel::PrintObjInfo() {
  LogicZaxel* logic = LogicZaxel::Instance();
  SelectComp* selected = logic ? logic->GetSelectedCog() : nullptr;
  Cog* cog = selected ? selected->GetOwner() : nullptr;
  // Nothing is printed without a logic module, a selection or an owner of the selected component.
  if (!cog) return;
  GetConsole().AddScreenText("CogID: " + std::to_string(cog->GetID()));
  // The cast relies on kCompID belonging to UnitComp alone; a cog without that component shows
  // just its id.
  auto* unit = static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID));
  if (!unit || !unit->mBotAction) return;
  GetConsole().AddScreenText(unit->mBotAction->Describe());
  std::ostringstream importance;
  importance << "Importance: " << unit->mBotImportance;
  GetConsole().AddScreenText(importance.str());
}

int AIZaxel::GetTotalBoids() const {
  int total = 0;
  for (const FlockController* flock : mFlocks) total += flock->GetNumBoids();
  return total;
}

bool AIZaxel::ToggleRunFlocks() { return RunFlocks = !RunFlocks; }
bool AIZaxel::ToggleRunBots() { return RunBots = !RunBots; }
bool AIZaxel::ToggleObjInfo() { return ObjInfo = !ObjInfo; }

DMMesh* AIZaxel::AcquireMesh(const std::string& fileName) {
  // Each successful call takes a reference that the caller has to give back with the mesh's
  // Release, as Attachable does.
  return mMeshes.Acquire(fileName, mMeshReader);
}

void AIZaxel::RemoveTraveler(Traveler* traveler) { RemoveElement(mTravelers, traveler); }
void AIZaxel::RemoveFollower(Follower* follower) { RemoveElement(mFollowers, follower); }
void AIZaxel::RemoveFlock(FlockController* flock) { RemoveElement(mFlocks, flock); }
