#pragma once
// What the AI tests share: a started engine with the real AI module (the
// rest stand-ins) in a scratch folder, frames of a fixed 1/60 s clock, and
// cog types that carry the AI components and record the named functions
// they receive.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIZaxel.h"
#include "ai/Attachable.h"
#include "ai/FlockController.h"
#include "ai/Follower.h"
#include "ai/Traveler.h"
#include "logic/units/AbilityInfo.h"
#include "physics/BoundingVolume.h"
#include "support/EngineHost.h"
#include "zaxel/Cog.h"

namespace aitest {

// Every call a test cog received, as "<cog id> <function> [<value>]".
std::vector<std::string>& Calls();
int CountCalls(const std::string& call);

// A unit: a flock, an Attachable mesh (none unless MeshFileName is set
// before set-up) and an Ability Info.
class FlockCog : public CogOf<FlockCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  void RequestAttach(uint32_t unit);
  void Drop();

  FlockController flock;
  Attachable attachable;
  AbilityInfo ability;
};

// A flock with a mesh but no Ability Info.
class FormerCog : public CogOf<FormerCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  FlockController flock;
  Attachable attachable;
};

// A flock alone (an enemy with no mesh or ability).
class BareFlockCog : public CogOf<BareFlockCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  FlockController flock;
};

// A cog boids form on (a resource): an Attachable and a bounding volume.
class TargetCog : public CogOf<TargetCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  void RequestAttach(uint32_t unit);
  void Drop();

  Attachable attachable;
  BoundingVolume volume;
};

// A cog on a path; "Spawn" creates another one.
class TravelerCog : public CogOf<TravelerCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  void Arrived();
  void Spawn();

  Traveler traveler;
};

class FollowerCog : public CogOf<FollowerCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  Follower follower;
};

// The folder holds Config/AI.xml when settings are given.
class AIWorld {
 public:
  static std::string Settings(bool runFlocks, bool runBots, bool objInfo, int botsPerFrame);

  explicit AIWorld(const std::string& settings = Settings(true, true, false, 1));
  ~AIWorld();

  AIZaxel& ai() { return *AIZaxel::Instance(); }
  CoreEngine& core() { return *host->core; }
  const std::filesystem::path& Folder() const { return mScratch.Path(); }

  // Creates a cog of the type at the position, lets the caller adjust it
  // before set-up and sets it up.
  template <class T>
  T* Make(const Vector3& position, const std::function<void(T&)>& adjust = {}) {
    T* cog = static_cast<T*>(core().GetCogControl().CreateCog(T::Class().mTypeName));
    cog->Position = position;
    if (adjust) adjust(*cog);
    cog->Setup(0);
    return cog;
  }
  // Queues the cog and ends the frame's clean-up, as the loop does.
  void Destroy(Cog* cog);

  // Frames of the loop (the message pump advances the fixed clock).
  void Frames(int count = 1);
  float FrameTime() { return static_cast<float>(core().GetFrameTimer().GetFrameTime()); }
  bool ConsoleHas(const std::string& line) const;

 private:
  test::ScratchDir mScratch;
  std::unique_ptr<test::EngineHost> host;
};

// Writes a ZM file of the points (game axes) with the order given.
void WriteMeshFile(const std::string& path, const std::vector<Vector3>& points,
                   const std::vector<int>& order);

}  // namespace aitest
