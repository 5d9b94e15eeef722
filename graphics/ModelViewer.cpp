/*
 * Builds the scene once and bends the snake toward the target by editing animation keys.
 * BuildViewerScene loads the cogs, stops the snake's animation and hands its player, its skeleton
 * and the joint kinds read from file to a ReachSolver. Each TurnJoint rotates a key in one bone's
 * track, and Pose then refreshes the player's palette so that the next joint measures from the new
 * pose. The result stays in the current clip's keys, so it outlasts the solver, which only borrows
 * the player and the skeleton.
 */
#include "graphics/ModelViewer.h"

#include "graphics/AnimationObj.h"
#include "graphics/GraphicsCog.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/Model.h"
#include "graphics/Skeleton.h"
#include "graphics/ZMModel.h"
#include "zaxel/CogControl.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

using namespace d3dx9;

namespace {

const char kSkyFile[] = "Textures/uffizi_cross.dds";
const char kJointFile[] = "C.xml";
const char kHelpText[] =
    "Controls\n"
    "W - Toggles WireFrame\n"
    "S - Toggles Skeleton\n"
    "P - Pauses Animations\n"
    "H - Shows Paths\n"
    "C - Changes Skeleton Animation\n"
    "Q - Speed Up\n"
    "A - Slow Down\n"
    "Up Down Left Right - Move \n"
    "Click - Mouse Look \n"
    "The Priest is a Vertex Blended Skinned Mesh being caculated on the GPU\n"
    "The Minotaur is a Hierarchical Mesh with Node Animations\n"
    "The Minotaur Moving on a piece-wise Bezier Interpolated Path";

// The position sits in the fourth row, as in Direct3D's row-vector matrices.
Vector3 Translation(const D3DXMATRIX& m) { return Vector3(m(3, 0), m(3, 1), m(3, 2)); }

// x moved along the axis into the plane through p perpendicular to it.
Vector3 ProjectOntoPlane(const Vector3& x, const Vector3& axis, const Vector3& p) {
  // The axis must have unit length. With axis (0,1,0), p (0,2,0) and x (3,5,1) the dot products
  // are 5 and 2, so x moves down by 3 to (3,2,1).
  return x - axis * (axis.Dot(x) - axis.Dot(p));
}

}  // namespace

// ---- joint kinds ----

void JointKind::WriteXML(XMLWriter& writer) {
  writer.Write("Type", Type);
  writer.Write("Min", Min);
  writer.Write("Max", Max);
}

void JointKind::ReadXML(XMLReader& reader) {
  reader.Read("Type", Type);
  reader.Read("Min", Min);
  reader.Read("Max", Max);
}

// Entries are read one by one, so the list's "size" cannot ask for more
// than the file holds.
std::vector<JointKind> ReadJointKinds(const std::string& file, uint32_t boneCount) {
  // Starts with one default entry per bone, so a file without a list leaves every joint fixed.
  std::vector<JointKind> joints(boneCount);
  XMLReader reader;
  reader.Open(file);
  if (reader.BeginElement("list")) {
    uint32_t count = reader.ReadAttribute("size");
    for (uint32_t i = 0; i < count; ++i) {
      if (i == joints.size()) joints.emplace_back();
      reader.Serialize(joints[i]);
    }
    reader.EndElement("list");
    // Shortens the result when the file lists fewer entries than there are bones: with nine bones
    // and a size of 3, three entries stay, and TurnJoint takes the joints past them as fixed.
    joints.resize(count);
  }
  reader.Close();
  return joints;
}

// ---- the reach ----

ReachSolver::ReachSolver(AnimationObj& player, const Skeleton& skeleton,
                         std::vector<JointKind> joints)
    : mPlayer(player), mSkeleton(skeleton), mJoints(std::move(joints)) {}

// TurnJoint changes keys, not the palette, so positions are current only after this call.
void ReachSolver::Pose() { mPlayer.Update(&mSkeleton, 0.0f, D3DXMATRIX()); }

Vector3 ReachSolver::BonePosition(uint32_t bone) const {
  const auto& palette = mPlayer.GetPalette();
  return bone < palette.size() ? Translation(palette[bone]) : Vector3();
}

Vector3 ReachSolver::EndPosition() {
  Pose();
  return BonePosition(kEndBone);
}

// Swings the direction from the joint to the end bone onto the direction from the joint to the
// target. A hinge first flattens both directions into the plane perpendicular to its axis, so that
// the turn stays about that axis.
void ReachSolver::TurnJoint(uint32_t joint, const Vector3& target) {
  int32_t type = joint < mJoints.size() ? mJoints[joint].Type : JointKind::kFixed;
  if (type == JointKind::kFixed || joint >= mPlayer.GetPalette().size()) return;
  Pose();
  Vector3 end = BonePosition(kEndBone);
  Vector3 p = BonePosition(joint);
  Vector3 a, b;
  if (type == JointKind::kHinge) {
    const D3DXMATRIX& m = mPlayer.GetPalette()[joint];
    // The second row is the joint's own y axis as posed; it is normalized because ProjectOntoPlane
    // needs a unit axis.
    Vector3 axis = Vector3(m(1, 0), m(1, 1), m(1, 2)).GetNormalized();
    a = (ProjectOntoPlane(target, axis, p) - p).GetNormalized();
    b = (ProjectOntoPlane(end, axis, p) - p).GetNormalized();
  } else {
    a = (target - p).GetNormalized();
    b = (end - p).GetNormalized();
  }
  // The target direction goes first and the end direction second; swapping them would invert the
  // turn.
  Quaternion q = Quaternion::RotationBetween(a, b);
  Clip* clip = mPlayer.GetCurrentClip();
  if (!clip || joint >= clip->tracks.size() || clip->tracks[joint].keys.empty()) return;
  KeyFrame& key = clip->tracks[joint].keys[0];
  // The turn is added to what earlier iterations left in the key. Later keys of the track keep
  // their rotation.
  key.rotation = key.rotation * q;
}

int ReachSolver::Reach(const Vector3& target) {
  const uint32_t bones = mSkeleton.BoneCount();
  if (bones <= kEndBone || !mPlayer.GetCurrentClip()) return 0;
  Pose();
  // Starts 50 units away from the real end, so the test for a stalled end bone cannot stop the
  // first iteration.
  Vector3 previous = BonePosition(kEndBone) + Vector3(0, 0, 50);
  int iteration = 0;
  for (; iteration < kMaxIterations; ++iteration) {
    Vector3 end = EndPosition();
    // Stops when the end is within 0.01 of the target, or when the last sweep moved it by less
    // than that, as happens with a target out of reach.
    if ((target - end).Length() < kCloseEnough || (end - previous).Length() < kCloseEnough) break;
    previous = end;
    // From the end bone's parent up to the root; a chain never longer than
    // the skeleton.
    uint32_t joint = mSkeleton.GetBone(kEndBone).parent;
    for (uint32_t steps = 0; joint < bones && steps < bones; ++steps) {
      TurnJoint(joint, target);
      joint = mSkeleton.GetBone(joint).parent;
    }
  }
  return iteration;
}

// ---- the scene ----

void BuildViewerScene(GraphicsCog& viewer) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  CoreEngine* core = CoreEngine::Instance();
  if (!graphics || !core) return;
  graphics->GetEnvironmentCube().Load(kSkyFile);
  graphics->SetActiveCamera(&viewer.mCamera);
  graphics->mCullingCamera = &viewer.mCamera;
  CogControl& cogs = core->GetCogControl();
  cogs.LoadCog("ModelCog", "Floor.xml");
  Cog* snake = cogs.LoadCog("ModelCog", "Snake.xml");
  Cog* target = cogs.LoadCog("ModelCog", "Target.xml");
  auto* model = static_cast<Model*>(snake->GetComponent(Model::kCompID));
  Skeleton* skeleton = model && model->GetAsset() ? model->GetAsset()->GetSkeleton() : nullptr;
  if (model) model->GetAnimation().playing = false;
  // The end bone has index 8, so the skeleton needs at least nine bones.
  if (model && skeleton && skeleton->BoneCount() > ReachSolver::kEndBone) {
    ReachSolver solver(model->GetAnimation(), *skeleton,
                       ReadJointKinds(kJointFile, skeleton->BoneCount()));
    solver.Reach(target->GetPositional()->Position);
  } else {
    GetConsole().AddLine("The snake has no chain of nine bones to reach with");
  }
  GetConsole().AddScreenText(kHelpText);
}
