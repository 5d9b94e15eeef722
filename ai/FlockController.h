#pragma once
// The flock of boids of a unit cog ("Flock Controller"): numbered groups of
// boids, each with its state, parameters and attach list, and the list of
// the boids killed in this flock, which the physics dead-boid component lets
// fall before they go back to the spare pool.

#include <cstdint>
#include <list>
#include <map>

#include "ai/Boid.h"
#include "zaxel/Cog.h"
#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class FlockController;
class FlockState;

// A cog that a group attacks or forms around.
struct AttachEntry {
  bool requested = false;
  // How many boids of the group belong to this target (0: a plain target).
  int value = 0;
  CogHandle target;
};

using AttachList = std::list<AttachEntry>;

// The parameters handed to the flock states.
struct FlockInfo {
  float squaredSeperationDist = 2.5f;
  float maxSpeed = 5.45f;
  float maxAccel = 1.5f;
  float maxAngleDelta = 6.6f;
  float squaredBattleRad = 50.0f;
  float squaredDiveDist = 25.0f;
  float dmMeshScale = 1.1f;
  float squaredQueenRad = 4.0f;
  AttachList* attachList = nullptr;
  BoidList* boidList = nullptr;
  Vector3* ownerPosition = nullptr;
  Vector3 flockOffset;
  uint32_t ownerId = 0;
  FlockController* flock = nullptr;
  int group = 0;
};

struct FlockGroup {
  int count = 0;
  FlockInfo info;
  BoidList boids;
  AttachList attach;
  // Points into the controller's state table; null when none.
  FlockState* state = nullptr;
};

// Group numbers are walked in ascending order, taken as unsigned.
struct GroupOrder {
  bool operator()(int a, int b) const { return static_cast<uint32_t>(a) < static_cast<uint32_t>(b); }
};

using GroupMap = std::map<int, FlockGroup, GroupOrder>;

class FlockController : public Component {
 public:
  static constexpr uint32_t kCompID = 40;

  FlockController() = default;
  // Frees the boids of every group, the spare pool and the dead boids.
  ~FlockController() override;
  FlockController(const FlockController&) = delete;
  FlockController& operator=(const FlockController&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  const char* GetTypeName() const override { return "Flock Controller"; }

  GroupMap& GetGroups() { return mGroups; }
  // Oldest first.
  BoidList& GetDeadBoids() { return mDeadBoids; }
  int GetNumBoids() const { return mTotal; }

  // Copied into every new group.
  FlockInfo DefaultInfo;

 protected:
  GroupMap mGroups;
  BoidList mDeadBoids;
  // Live boids over all groups.
  int mTotal = 0;
};
