/*
 * Drives the engine from start to shutdown and routes calls by name to cogs. StartCore must come
 * before Run, because it creates the modules that each frame updates and sets the flag that keeps
 * the loop going. A frame runs the timed calls, then the modules, and only then removes destroyed
 * cogs and carries out a requested restart. Channels map cog ids to cogs, while timed calls hold
 * just an id and look the cog up when due.
 */
#include "zaxel/CoreEngine.h"

#include <vector>

#include "physics/PhysicsZaxel.h"
#include "zaxel/Cog.h"
#include "zaxel/Platform.h"
#include "zaxel/Zaxel.h"
#include "zaxel/ZaxelMath.h"

Zaxel* CreateAudioZaxel();
Zaxel* CreateIOZaxel();
Zaxel* CreateAIZaxel();
Zaxel* CreateNetworkZaxel();
Zaxel* CreatePhysicsZaxel();
Zaxel* CreateGraphicsZaxel();
Zaxel* CreateLogicZaxel();

namespace {

CoreEngine* gCore = nullptr;

constexpr uint32_t kReservedParamBlocks = 8;
const char kGenesisStream[] = "Config/genesis.xml";

}  // namespace

void FrameStat::AddSample(float sample) {
  mSamples.push_back(sample);
  if (mSamples.size() > kSamples) mSamples.pop_front();
  // Summed afresh for each sample, so rounding errors do not build up over a long run. Until 40
  // samples exist the mean covers those present: 1, 2 and 3 give 2.
  double sum = 0.0;
  for (float s : mSamples) sum += s;
  mMean = static_cast<float>(sum / static_cast<double>(mSamples.size()));
}

const ModuleFactories& ModuleFactories::Default() {
  // Filled by position, so the order must match the fields of ModuleFactories. They all have the
  // same type, and the compiler would not notice a swap.
  static const ModuleFactories factories{&CreateAudioZaxel,   &CreateIOZaxel,      &CreateAIZaxel,
                                         &CreateNetworkZaxel, &CreatePhysicsZaxel, &CreateGraphicsZaxel,
                                         &CreateLogicZaxel};
  return factories;
}

CoreEngine::CoreEngine(Platform* platform, const ModuleFactories* factories)
    : mPlatform(platform), mFactories(factories ? factories : &ModuleFactories::Default()) {
  gCore = this;
}

CoreEngine* CoreEngine::Instance() { return gCore; }

CoreEngine::~CoreEngine() {
  // Cogs and modules are shut down while every module object still exists; the deletes follow.
  // gCore is cleared last, so Instance() still answers during the teardown.
  Shutdown();
  // Released after the shutdown, which may still call named functions.
  ParamPool::FreeAll();
  delete mGraphics;
  mGraphics = nullptr;
  delete mIO;
  mIO = nullptr;
  delete mNetwork;
  mNetwork = nullptr;
  delete mPhysics;
  mPhysics = nullptr;
  delete mAudio;
  mAudio = nullptr;
  delete mAI;
  mAI = nullptr;
  delete mLogic;
  mLogic = nullptr;
  mTimedCalls.clear();
  mCompControl.Clear();
  mCogControl.DestroyAll();
  mChannels.clear();
  if (gCore == this) gCore = nullptr;
}

void CoreEngine::StartCore() {
  mConsole << "Starting Core Engine";
  mConsole.AddLine("Running on " + (mPlatform ? mPlatform->GetOSName() : std::string("Unknow")));
  // Set before the modules start, so a Quit() from a module's start-up is kept and the loop in Run
  // then runs no frame.
  mRunning = true;
  ParamPool::Reserve(kReservedParamBlocks);
  CreateModules();
  RegisterTypes();
  StartModules();
}

void CoreEngine::CreateModules() {
  mAudio = mFactories->audio();
  mIO = mFactories->io();
  mAI = mFactories->ai();
  mNetwork = mFactories->network();
  mPhysics = mFactories->physics();
  mGraphics = mFactories->graphics();
  mLogic = mFactories->logic();
}

void CoreEngine::RegisterTypes() {
  mConsole << "Registering Types";
  // All modules exist by now, so each factory must have returned one: the pointers are used here
  // without a check.
  for (Zaxel* module : {mAudio, mIO, mGraphics, mLogic, mPhysics, mNetwork, mAI}) {
    module->RegisterTypes();
  }
  mConsole << "Done";
}

void CoreEngine::StartModules() {
  mConsole << "Starting Zaxels";
  mAudio->Start();
  mConsole << "Audio Active";
  mNetwork->Start();
  mConsole << "Network Active";
  mPhysics->Start();
  mConsole << "Physics Active";
  mAI->Start();
  mConsole << "AI Active";
  mIO->Start();
  mConsole << "IO Active";
  mGraphics->Start();
  mConsole << "Graphics Active";
  mLogic->Start();
  mConsole << "Logic Active";
}

void CoreEngine::UpdateModules() {
  double start = mCoreTimer.UpdateElapsed();
  mGraphics->Update();
  double afterGraphics = mCoreTimer.UpdateElapsed();
  mGraphicsStat.AddSample(static_cast<float>(afterGraphics - start));
  mPhysics->Update();
  double afterPhysics = mCoreTimer.UpdateElapsed();
  mPhysicsStat.AddSample(static_cast<float>(afterPhysics - afterGraphics));
  mAI->Update();
  double afterAI = mCoreTimer.UpdateElapsed();
  mAIStat.AddSample(static_cast<float>(afterAI - afterPhysics));
  mLogic->Update();
  mAudio->Update();
  mIO->Update();
  mNetwork->Update();
  mOtherSeconds = static_cast<float>(mCoreTimer.UpdateElapsed() - afterAI);
}

void CoreEngine::ReadGenesisStream() {
  mConsole << "Reading Genesis Stream";
  // Set before loading, so a restart tries the stream again even if this read finds no file.
  mGenesisRead = true;
  mStreamLoader.Load(kGenesisStream);
}

void CoreEngine::Run() {
  ReadGenesisStream();
  mConsole << "Starting Core Engine Loop";
  if (mPlatform) mPlatform->ShowMainWindow();
  mCoreTimer.Update();
  // The seed comes after the genesis stream, so random numbers drawn while its cogs are set up do
  // not depend on it.
  SeedRandom(static_cast<unsigned>(mCoreTimer.GetElapsed()));
  while (mRunning) {
    if (mPlatform && !mPlatform->PumpMessages()) break;
    RunFrame();
  }
}

void CoreEngine::RunFrame() {
  mConsole.FlushQueued();
  double t0 = mCoreTimer.UpdateElapsed();
  mCoreTimer.Update();
  mFrameTimer.Tick();
  mInFrame = true;
  RunTimedCalls();
  UpdateModules();
  // Must be false before the Restart() below, which would otherwise only set the request again.
  mInFrame = false;
  mCogControl.FlushDestroyed();
  if (mRestartRequested) {
    mRestartRequested = false;
    Restart();
  }
  mFrameSeconds = static_cast<float>(mCoreTimer.UpdateElapsed() - t0);
  // A frame too short for the clock to measure gives no sample, which avoids dividing by zero. A
  // frame of 0.02 s adds 50.
  if (mFrameSeconds > 0.0f) mFPSStat.AddSample(1.0f / mFrameSeconds);
  mFPS = mFPSStat.GetMean();
  mGraphicsSeconds = mGraphicsStat.GetMean();
  mPhysicsSeconds = mPhysicsStat.GetMean();
  mCogCount = static_cast<uint32_t>(mCogControl.CogCount());
  mAISeconds = mAIStat.GetMean();
  mElapsedMs = mCoreTimer.mElapsedMs;
}

void CoreEngine::Restart() {
  if (mInFrame) {
    // A named function asked for it: every cog would go while the call
    // chain that reached it is still running.
    mRestartRequested = true;
    return;
  }
  // The modules are started again but neither created nor registered again; RegisterComp treats a
  // CompID it already holds as fatal.
  Shutdown();
  StartModules();
  // Without its streams the game would start again with no controllers.
  if (mGenesisRead) ReadGenesisStream();
}

void CoreEngine::Shutdown() {
  mConsole << "Destroying All Cogs";
  // Cogs go before the modules, since components leave their module in their destructors.
  mCogControl.DestroyAll();
  mConsole << "Shutting Down Zaxels";
  for (Zaxel* module : {mAudio, mLogic, mGraphics, mIO, mAI, mPhysics}) {
    // The pointers are null when the destructor runs on a core that was never started.
    if (module) module->ShutDown();
  }
  PhysicsZaxel::ClearSpatialData();
}

void CoreEngine::CallFunction(const std::string& channel, const std::string& function,
                              Param& block) {
  auto found = mChannels.find(channel);
  if (found == mChannels.end()) return;
  std::map<uint32_t, Cog*>& subscribers = found->second;
  // The ids are copied because a called function may change the channel. With subscribers 3, 5 and
  // 9, if the call on 3 removes 5, the lookup skips 5 and goes on to 9; a cog 12 that joins
  // meanwhile waits for the next call.
  std::vector<uint32_t> ids;
  ids.reserve(subscribers.size());
  for (const auto& [id, cog] : subscribers) ids.push_back(id);
  for (uint32_t id : ids) {
    auto subscriber = subscribers.find(id);
    if (subscriber == subscribers.end()) continue;
    subscriber->second->CallFunction(function, block);
  }
}

void CoreEngine::CallFunction(const std::string& channel, const std::string& function) {
  Param empty;
  CallFunction(channel, function, empty);
}

void CoreEngine::Subscribe(const std::string& channel, Cog* cog) {
  // emplace keeps an existing entry, so subscribing twice still gives one call per function.
  mChannels[channel].emplace(cog->GetID(), cog);
}

void CoreEngine::Unsubscribe(const std::string& channel, Cog* cog) {
  auto found = mChannels.find(channel);
  if (found == mChannels.end()) return;
  auto entry = found->second.find(cog->GetID());
  // The pointer is compared too, so a cog cannot remove an entry that another cog holds under the
  // same id.
  if (entry != found->second.end() && entry->second == cog) found->second.erase(entry);
}

void CoreEngine::UnsubscribeAll(Cog* cog) {
  uint32_t id = cog->GetID();
  for (auto& [name, subscribers] : mChannels) {
    auto entry = subscribers.find(id);
    if (entry != subscribers.end() && entry->second == cog) subscribers.erase(entry);
  }
}

bool CoreEngine::IsSubscribed(const std::string& channel, const Cog* cog) const {
  auto found = mChannels.find(channel);
  if (found == mChannels.end()) return false;
  auto entry = found->second.find(cog->GetID());
  return entry != found->second.end() && entry->second == cog;
}

const std::map<uint32_t, Cog*>* CoreEngine::GetChannel(const std::string& channel) const {
  auto found = mChannels.find(channel);
  return found == mChannels.end() ? nullptr : &found->second;
}

void CoreEngine::AddTimedCall(const std::string& function, Cog* cog, uint32_t intervalMs,
                              uint32_t count) {
  // The current time counts as the last call, so the first call comes after a full interval, not
  // at once.
  mTimedCalls.push_back(TimedCall{count, intervalMs, static_cast<uint32_t>(mFrameTimer.GetTotalMs()),
                                  function, cog ? cog->GetID() : 0});
}

void CoreEngine::RunTimedCalls() {
  uint32_t now = static_cast<uint32_t>(mFrameTimer.GetTotalMs());
  for (auto entry = mTimedCalls.begin(); entry != mTimedCalls.end();) {
    // Unsigned subtraction stays right when the clock wraps: last 4294967290 and now 10 give 16.
    // The interval must be exceeded, so 100 ms is due at 101.
    if (now - entry->last <= entry->interval) {
      ++entry;
      continue;
    }
    // Missed intervals are not made up: after 350 ms an interval of 100 still gives one call.
    entry->last = now;
    Cog* cog = mCogControl.AccessCog(entry->cogId);
    if (!cog) {
      entry = mTimedCalls.erase(entry);
      continue;
    }
    // The function may add timed calls: appending to a std::list leaves this iterator valid.
    cog->CallFunction(entry->function);
    // A count of 3 drops to 2, then 1, and the entry goes after its third call. A count of 0
    // matches neither test and stays.
    if (entry->count == 1) {
      entry = mTimedCalls.erase(entry);
    } else {
      if (entry->count > 1) --entry->count;
      ++entry;
    }
  }
}
