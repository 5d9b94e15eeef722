#pragma once
// The model viewer's test scene, built when its camera control cog is set
// up: the sky, the floor, the snake and the target, a one-time reach of the
// snake's head toward the target by cyclic coordinate descent, and the help
// text.

#include <cstdint>
#include <string>
#include <vector>

#include "zaxel/XMLLoader.h"
#include "zaxel/ZaxelMath.h"

class AnimationObj;
class GraphicsCog;
class Skeleton;

// The kind of a joint of the reach, one per bone ("C.xml").
struct JointKind : Serializable {
  enum : int32_t { kFixed = 0, kHinge = 1 };  // any other value: free

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  int32_t Type = kFixed;
  Vector3 Min;
  Vector3 Max;
};

// Reads the joint kinds of a "C.xml" file: one entry per bone first, then
// as many as the file's list holds.
std::vector<JointKind> ReadJointKinds(const std::string& file, uint32_t boneCount);

class ReachSolver {
 public:
  static constexpr uint32_t kEndBone = 8;
  static constexpr int kMaxIterations = 100;
  static constexpr float kCloseEnough = 0.01f;

  ReachSolver(AnimationObj& player, const Skeleton& skeleton, std::vector<JointKind> joints);
  // Turns the keys of the player's current clip so that the end bone comes
  // toward the target; returns the iterations run. Needs the end bone.
  int Reach(const Vector3& target);
  Vector3 EndPosition();

 private:
  void Pose();
  Vector3 BonePosition(uint32_t bone) const;
  void TurnJoint(uint32_t joint, const Vector3& target);

  AnimationObj& mPlayer;
  const Skeleton& mSkeleton;
  std::vector<JointKind> mJoints;
};

// The scene of the viewer whose cog this is.
void BuildViewerScene(GraphicsCog& viewer);
