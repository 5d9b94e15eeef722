#pragma once
// The flock of boids of a unit cog ("Flock Controller"): numbered groups of
// boids, each with its state, parameters and attach list, and the list of
// the boids killed in this flock, which the physics dead-boid component lets
// fall before they go back to the spare pool.
//
// The game logic steers a flock only through the operations below. Every
// operation that names a group expects a group made by CreateGroup; a number
// never created becomes a new empty group with no state, which the update
// skips.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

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

// The parameters handed to the flock states. The pointers lead into the
// group and the owner; the record never leaves the process.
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
  // Where new boids appear and what the states circle; the owner's position,
  // repointed for a single call by the few who place boids elsewhere.
  Vector3* ownerPosition = nullptr;
  Vector3 flockOffset;
  uint32_t ownerId = 0;
  FlockController* flock = nullptr;
  int group = 0;

  // The configured values, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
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
  bool operator()(int a, int b) const {
    return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
  }
};

using GroupMap = std::map<int, FlockGroup, GroupOrder>;

class FlockController : public Component {
 public:
  static constexpr uint32_t kCompID = 40;

  FlockController();
  // Leaves the AI module, frees the boids of every group, the spare pool and
  // the dead boids.
  ~FlockController() override;
  FlockController(const FlockController&) = delete;
  FlockController& operator=(const FlockController&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // Only DefaultInfo is streamed; groups, boids and states are made at run time.
  template <class A>
  void Fields(A& a);
  // Stores the owner, then Init.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Flock Controller"; }

  // Points DefaultInfo at the owner, creates group 0, builds the state table
  // and joins the AI module.
  void Init();
  // Once a frame from the AI module: every group with a state and boids, in
  // ascending order, first loses the attach entries whose cogs are gone
  // (their boids back to group 0), then its state runs.
  void Update();

  // ---- groups ----
  void CreateGroup(int group);
  FlockInfo* GetGroupInfo(int group);
  void SetSquaredQueenRad(float value, int group);
  int GetGroupCount(int group);
  int GetNumBoids() const { return mTotal; }
  // Group 0's boids.
  BoidList& GetBoidList();
  GroupMap& GetGroups() { return mGroups; }
  // Names: "swarm", "form", "attack", "attackFormation", "hurlBoid". An
  // unknown name, or the state the group is in, changes nothing.
  void SetState(const std::string& name, int group);
  bool IsInState(const std::string& name, int group);
  FlockState* GetState(const std::string& name) const;

  // ---- boids ----
  void AddBoids(int n, int group);
  void AddBoid(int group);
  // A random heading and speed, at the position group 0's info points at.
  void InitBoid(Boid* boid);
  void InsertBoid(Boid* boid, int group);
  // The group's last boids go to the spare pool.
  void RemoveBoids(int n, int group);
  void RemoveBoid(int group);
  // Kills up to n boids, each the last of the lowest group that has one.
  void KillBoids(int n);
  void KillAnyBoid();
  void KillLastBoid(int group);
  // The boid at that list position; a position outside the group does nothing.
  void KillBoid(int position, int group);
  // Oldest first.
  BoidList& GetDeadBoids() { return mDeadBoids; }
  void ClearDeadBoids();
  // Up to n boids, each the last of from, to the end of to.
  void MoveBoids(int n, int to, int from);
  // Moves half the gap between count(a) and ratio x count(b), with a dead
  // band of one boid.
  void BalanceGroups(float ratio, int a, int b);
  // Up to n boids, each the last of from, into the other controller's group.
  // Nothing without another controller.
  void TransferBoids(FlockController* other, int n, int toGroup, int fromGroup);
  // Up to n boids, each the last of from, fly at the first attach target of
  // targetGroup and join that group. Nothing without a live target.
  void LaunchBoids(int n, int targetGroup, int fromGroup);
  // Moves every boid of every group that has a state.
  void OffsetBoids(float x, float y, float z);
  // Counting group after group from the front of each; null past the end.
  Boid* GetBoid(int i);
  int FindGroupOfBoid(int i);

  // ---- attach lists ----
  void AddAttach(Cog* cog, int group);
  void AddAttachValue(Cog* cog, int value, int group);
  // Null when the list is empty: no target.
  AttachEntry* GetFirstAttach(int group);
  void GetAttachList(AttachList& list, int group);
  // Erases the first entry for the cog; a cog held by this flock's owner is
  // told "Drop" and released.
  void DropAttach(Cog* cog, int group);
  void DropAllAttach(int group);
  // The formation of the owner's own Attachable mesh: boid i takes
  // rotation(vertex[order[i]]) x scale + center while i is within the order.
  // Nothing without a mesh.
  void AssignMeshTargets(const Quaternion& rotation, float scale, const Vector3& center, int group);

  // Copied into every new group.
  FlockInfo DefaultInfo;

 protected:
  FlockGroup& Group(int group);
  void BuildStateTable();
  void Kill(FlockGroup& group, BoidList::iterator boid);
  void DropEntry(AttachList& list, AttachList::iterator entry);
  void DropVanishedTargets(FlockGroup& group);

  GroupMap mGroups;
  BoidList mDeadBoids;
  std::map<std::string, std::unique_ptr<FlockState>> mStates;
  // Live boids over all groups.
  int mTotal = 0;
  bool mJoined = false;
};
