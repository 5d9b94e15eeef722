#pragma once
// The core engine: owns the engine-wide services (channels, console, cog
// control, component registry, stream loader, clocks, timed calls, frame
// statistics), creates the seven modules, starts them, runs the frame loop
// and shuts them down.

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>

#include "zaxel/CogControl.h"
#include "zaxel/CogStreamLoader.h"
#include "zaxel/Component.h"
#include "zaxel/Console.h"
#include "zaxel/Param.h"
#include "zaxel/Timer.h"

class Cog;
class Platform;
class Zaxel;

// A running mean over the last 40 samples.
class FrameStat {
 public:
  static constexpr size_t kSamples = 40;
  void AddSample(float sample);
  float GetMean() const { return mMean; }
  size_t Count() const { return mSamples.size(); }

 private:
  std::deque<float> mSamples;
  float mMean = 0.0f;
};

// The module factories, in the core's creation order. Tests may give their
// own; the program uses the real ones.
struct ModuleFactories {
  Zaxel* (*audio)();
  Zaxel* (*io)();
  Zaxel* (*ai)();
  Zaxel* (*network)();
  Zaxel* (*physics)();
  Zaxel* (*graphics)();
  Zaxel* (*logic)();
  static const ModuleFactories& Default();
};

class CoreEngine {
 public:
  explicit CoreEngine(Platform* platform, const ModuleFactories* factories = nullptr);
  ~CoreEngine();
  CoreEngine(const CoreEngine&) = delete;
  CoreEngine& operator=(const CoreEngine&) = delete;

  static CoreEngine* Instance();

  // Creates, registers and starts the modules. A ZException from a module
  // leaves it.
  void StartCore();
  // Reads the genesis stream, shows the main window and runs the frame loop.
  void Run();
  // Reads Config/genesis.xml: the cogs the game starts with. A restart reads
  // it again once it has been read.
  void ReadGenesisStream();
  // Runs one frame of the loop (everything after the message pump).
  void RunFrame();
  // The frame in progress is completed; the loop stops before the next.
  void Quit() { mRunning = false; }
  // The same, for a fault the game cannot go on with: the program then
  // exits with status 1.
  void QuitWithError() {
    mExitCode = 1;
    mRunning = false;
  }
  int GetExitCode() const { return mExitCode; }
  // Shuts the modules down, starts them again and reads the genesis stream
  // again (when it was read at the start). Requested from a named function,
  // it runs after the frame's module updates.
  void Restart();

  // ---- named functions and channels ----
  // Every subscriber of the channel, in increasing id order, gets the same
  // block. The subscribers are those at the start of the call; one that
  // leaves the channel during the call is skipped.
  void CallFunction(const std::string& channel, const std::string& function, Param& block);
  void CallFunction(const std::string& channel, const std::string& function);
  void Subscribe(const std::string& channel, Cog* cog);
  void Unsubscribe(const std::string& channel, Cog* cog);
  void UnsubscribeAll(Cog* cog);
  bool IsSubscribed(const std::string& channel, const Cog* cog) const;
  const std::map<uint32_t, Cog*>* GetChannel(const std::string& channel) const;

  // ---- timed calls ----
  // Calls the function on the cog after every interval of game time; count
  // 0 calls for ever, n calls n times.
  void AddTimedCall(const std::string& function, Cog* cog, uint32_t intervalMs, uint32_t count);
  void RunTimedCalls();
  size_t TimedCallCount() const { return mTimedCalls.size(); }

  // ---- services ----
  Console& GetConsole() { return mConsole; }
  CogControl& GetCogControl() { return mCogControl; }
  CompControl& GetCompControl() { return mCompControl; }
  CogStreamLoader& GetStreamLoader() { return mStreamLoader; }
  Timer& GetCoreTimer() { return mCoreTimer; }
  FrameTimer& GetFrameTimer() { return mFrameTimer; }
  Platform* GetPlatform() const { return mPlatform; }
  bool IsRunning() const { return mRunning; }

  // ---- frame statistics, written once per frame ----
  float mFPS = 0.0f;
  uint32_t mCogCount = 0;
  int32_t mElapsedMs = 0;
  float mFrameSeconds = 0.0f;
  float mGraphicsSeconds = 0.0f;
  float mPhysicsSeconds = 0.0f;
  float mAISeconds = 0.0f;
  float mOtherSeconds = 0.0f;

  // ---- the modules, owned ----
  Zaxel* mGraphics = nullptr;
  Zaxel* mNetwork = nullptr;
  Zaxel* mPhysics = nullptr;
  Zaxel* mAudio = nullptr;
  Zaxel* mAI = nullptr;
  Zaxel* mIO = nullptr;
  Zaxel* mLogic = nullptr;

 private:
  struct TimedCall {
    uint32_t count;
    uint32_t interval;
    uint32_t last;
    std::string function;
    uint32_t cogId;
  };

  void CreateModules();
  void RegisterTypes();
  void StartModules();
  void UpdateModules();
  void Shutdown();

  std::map<std::string, std::map<uint32_t, Cog*>> mChannels;
  Console mConsole;
  CogControl mCogControl;
  CompControl mCompControl;
  Platform* mPlatform;
  CogStreamLoader mStreamLoader;
  Timer mCoreTimer;
  FrameTimer mFrameTimer;
  std::list<TimedCall> mTimedCalls;
  const ModuleFactories* mFactories;
  bool mRunning = false;
  int mExitCode = 0;
  bool mInFrame = false;
  bool mRestartRequested = false;
  bool mGenesisRead = false;

  FrameStat mFPSStat;
  FrameStat mGraphicsStat;
  FrameStat mPhysicsStat;
  FrameStat mAIStat;
};
