// The model viewer's logic without a display: the reach by cyclic
// coordinate descent over a chain of nine bones, the joint-kinds file, the
// camera control cog's named functions, and the graphics cog types.

#include <gtest/gtest.h>

#include <fstream>

#include "graphics/AnimationObj.h"
#include "graphics/GraphicsCog.h"
#include "graphics/GraphicsCogs.h"
#include "graphics/ModelViewer.h"
#include "graphics/Skeleton.h"
#include "support/EngineHost.h"
#include "zaxel/BinaryStream.h"

namespace test {
namespace {

// Nine nodes in a line along +z, two units apart, the root at the origin.
class Chain {
 public:
  // Each bone hangs from the one before it, and its track has a single key at time 0 with no
  // rotation. The offsets add up along the chain: with nine nodes the last lies at z = 8 x 2 = 16.
  explicit Chain(int nodes = 9) {
    clip.length = 1.0f;
    for (int i = 0; i < nodes; ++i) {
      skeleton.AddBone(i == 0 ? kNoParent : uint32_t(i - 1), uint32_t(i));
      clip.tracks.push_back(
          Track{{KeyFrame{0, i == 0 ? Vector3() : Vector3(0, 0, 2), Quaternion()}}});
    }
    skeleton.LinkChildren();
    player.SetBoneCount(uint32_t(nodes));
    player.AddAnimation(&clip);
    player.SetAnimation(0, true);
    // Stopped, so the pose depends on the key at time 0 alone and not on elapsed time.
    player.playing = false;
  }
  std::vector<JointKind> Joints(int32_t type) const {
    std::vector<JointKind> joints(skeleton.BoneCount());
    for (JointKind& joint : joints) joint.Type = type;
    return joints;
  }
  // Poses the skeleton again with a zero time step before reading, because Reach changes the keys
  // and an older palette would still show the former pose. The translation is in the matrix's
  // fourth row. Needs a chain long enough to contain kEndBone.
  Vector3 End() {
    player.Update(&skeleton, 0.0f, d3dx9::D3DXMATRIX());
    const auto& m = player.GetPalette()[ReachSolver::kEndBone];
    return Vector3(m(3, 0), m(3, 1), m(3, 2));
  }

  Skeleton skeleton;
  // The player works on this clip through the pointer given in the constructor, so the tests can
  // read the solver's result here. A copied Chain would have a player that still refers to the
  // first one's clip.
  Clip clip;
  AnimationObj player;
};

TEST(Reach, FreeJointsBringTheEndToAReachableTarget) {
  Chain chain;
  // About 12.7 from the root, within the chain's length of 16. The end starts at (0, 0, 16), about
  // 9.8 away, so it must finish less than about 0.98 from the target.
  const Vector3 target(6, 5, 10);
  float before = (chain.End() - target).Length();
  ReachSolver solver(chain.player, chain.skeleton, chain.Joints(2));
  int iterations = solver.Reach(target);
  float after = (chain.End() - target).Length();
  EXPECT_LT(after, before * 0.1f) << "after " << iterations << " iterations";
  // The solver writes its result into the clip's key, not just into the palette.
  EXPECT_NE(chain.clip.tracks[7].keys[0].rotation, Quaternion());
}

TEST(Reach, FixedJointsAndAReachedTargetLeaveEveryKey) {
  for (bool reached : {true, false}) {
    Chain chain;
    // (0, 0, 16) is where the straight chain already ends. (5, 5, 5) is about 8.7 from the root
    // and within reach, so there only the fixed joints hold the chain still.
    Vector3 target = reached ? Vector3(0, 0, 16) : Vector3(5, 5, 5);
    ReachSolver solver(chain.player, chain.skeleton, chain.Joints(JointKind::kFixed));
    solver.Reach(target);
    for (const Track& track : chain.clip.tracks) {
      EXPECT_EQ(track.keys[0].rotation, Quaternion()) << reached;
    }
  }
}

// A hinge turns about its own y axis: with every joint a hinge, the end
// stays in the chain's horizontal plane while it comes toward the target.
TEST(Reach, HingesMoveTheEndInTheirPlane) {
  Chain chain;
  // The target lies 3 above the plane the hinges can move in, so a gap of at least 3 remains. That
  // is why the last check asks only for a smaller distance, not for a tenth as in the free case.
  const Vector3 target(8, 3, 8);
  float before = (chain.End() - target).Length();
  ReachSolver solver(chain.player, chain.skeleton, chain.Joints(JointKind::kHinge));
  solver.Reach(target);
  Vector3 end = chain.End();
  EXPECT_NEAR(end.y, 0.0f, 1e-3f);
  EXPECT_LT((end - target).Length(), before);
}

TEST(Reach, ChainsShorterThanNineBonesAreNotReached) {
  Chain chain(5);
  ReachSolver solver(chain.player, chain.skeleton, chain.Joints(2));
  // Zero iterations: the solver stops before touching a bone that doesn't exist. End() isn't
  // called here because the palette would be too short for it.
  EXPECT_EQ(solver.Reach(Vector3(3, 3, 3)), 0);
}

TEST(JointKinds, TheListSizeSetsTheCountAndAShortListIsTheReadersFatalError) {
  ScratchDir dir;
  ThrowingAsserts asserts;
  // Ends inside the size attribute, so each file can claim its own count whatever number of
  // entries follows.
  const char* kHead = "<?xml version=\"1.0\"?><Stream><list name=\"Joints\" size=\"";
  const char* kEntry =
      "<serializable><int name=\"Type\">1</int><vector name=\"Min\"><real>0</real><real>0</real>"
      "<real>0</real></vector><vector name=\"Max\"><real>0</real><real>0</real><real>0</real>"
      "</vector></serializable>";
  std::ofstream("two.xml") << kHead << "2\">" << kEntry << kEntry << "</list></Stream>";
  // The file's size of 2 decides the count, not the 9 passed in.
  std::vector<JointKind> joints = ReadJointKinds("two.xml", 9);
  ASSERT_EQ(joints.size(), 2u);
  EXPECT_EQ(joints[1].Type, JointKind::kHinge);
  // A size far beyond the entries is not an allocation: the reader stops.
  std::ofstream("lying.xml") << kHead << "4000000000\">" << kEntry << "</list></Stream>";
  // The file claims four billion entries but holds one, so the reader has to fail at the missing
  // second entry.
  ExpectFatal([] { ReadJointKinds("lying.xml", 9); });
}

// ---- the camera control cog ----

class CameraControlTest : public ::testing::Test {
 protected:
  // The host must be started before its core is used. The camera looks along +z from z = -10,
  // which fixes the axis the movement test checks.
  void SetUp() override {
    host.Start();
    cog = static_cast<GraphicsCog*>(host.core->GetCogControl().CreateCog("GraphicsCog"));
    cog->mCamera.LookAt(Vector3(0, 5, -10), Vector3(0, 5, 0), Vector3(0, 1, 0));
  }
  void Call(const char* name) { cog->CallFunction(name); }

  EngineHost host;
  // Created through the host's cog control, so the fixture only refers to it and must not delete
  // it.
  GraphicsCog* cog = nullptr;
};

TEST_F(CameraControlTest, SpeedStepsClampAtZeroAndReachTheFrameTimer) {
  Call("SpeedDown");
  EXPECT_NEAR(cog->GetTimeScale(), 0.96f, 1e-6f);
  // Each step is 0.04, so 25 steps reach zero and these 31 would go to -0.24 without the clamp.
  for (int i = 0; i < 30; ++i) Call("SpeedDown");
  EXPECT_EQ(cog->GetTimeScale(), 0.0f);
  EXPECT_EQ(host.core->GetFrameTimer().GetTimeScale(), 0.0);
  Call("SpeedUp");
  // One step up from the clamped zero gives 0.04. Had the surplus steps been remembered, the scale
  // would still be negative.
  EXPECT_NEAR(host.core->GetFrameTimer().GetTimeScale(), 0.04, 1e-6);
}

TEST_F(CameraControlTest, MovesComeBackAndTheCogFollowsTheEye) {
  Vector3 eye = cog->mCamera.EyePoint;
  Call("Up");
  // Up moves the eye 1.5 along the view direction, which is +z with this camera, not along the
  // world's y axis.
  EXPECT_NEAR(cog->Position.z, eye.z + 1.5f, 1e-5f);
  Call("Right");
  Call("Left");
  Call("Down");
  EXPECT_NEAR((cog->mCamera.EyePoint - eye).Length(), 0.0f, 1e-5f);
  // Exact, unlike the check above: the cog's position must be the eye point itself, whatever
  // rounding the moves left in it.
  EXPECT_EQ(cog->Position, cog->mCamera.EyePoint);
}

TEST_F(CameraControlTest, LookFlagPauseAndExit) {
  Vector3 direction = cog->mCamera.mDirection;
  Call("MouseMove");  // look flag clear
  EXPECT_EQ(cog->mCamera.mDirection, direction);
  Call("Click");
  EXPECT_TRUE(cog->IsLooking());
  Call("Click");
  EXPECT_FALSE(cog->IsLooking());
  // Saved first because pstop toggles: the test needs only a change, not a particular starting
  // state.
  bool paused = host.core->GetFrameTimer().IsPaused();
  Call("pstop");
  EXPECT_NE(host.core->GetFrameTimer().IsPaused(), paused);
  // Checked just before Exit, so the stop below can only come from that call.
  EXPECT_TRUE(host.core->IsRunning());
  Call("Exit");
  EXPECT_FALSE(host.core->IsRunning());
}

// ---- the graphics cog types ----

TEST(GraphicsCogTypes, ComponentsNamesAndUnknownCalls) {
  EngineHost host;
  host.Start();
  CogControl& cogs = host.core->GetCogControl();
  auto* model = static_cast<ModelCog*>(cogs.CreateCog("ModelCog"));
  // Compares addresses: a component id must lead to the cog's own member, so that changes made
  // through it reach the cog. An unknown id such as 5 gives null.
  EXPECT_EQ(model->GetComponent(128), &model->mInfo);
  EXPECT_EQ(model->GetComponent(425), &model->mPath);
  EXPECT_EQ(model->GetComponent(5), nullptr);
  EXPECT_EQ(model->GetName(), "Model");
  EXPECT_EQ(cogs.CreateCog("SkinCog")->GetName(), "Model");
  Cog* light = cogs.CreateCog("LightCog");
  EXPECT_EQ(light->GetName(), "Light");
  EXPECT_EQ(light->GetComponent(10), &static_cast<LightCog*>(light)->mLight);
  light->CallFunction("Anything");  // no table entry: nothing happens
  EXPECT_EQ(std::string(cogs.CreateCog("GraphicsCog")->GetName()), "CameraControl");
}

// The model and the path survive both forms; the graphic info is in
// neither and starts from its defaults.
TEST(GraphicsCogTypes, ModelCogStreamsKeepModelAndPathButNotTheGraphicInfo) {
  ScratchDir dir;
  EngineHost host;
  host.Start();
  CogControl& cogs = host.core->GetCogControl();
  auto* original = static_cast<ModelCog*>(cogs.CreateCog("ModelCog"));
  original->Position = Vector3(1, 2, 3);
  original->mModel.ModelFileName = "Models/Target.ZMF";
  original->mModel.Animations = {"Models/A.ZMF", "Models/B.ZMF"};
  original->mModel.GetMethods().FileData = {{"Spec", "Materials/Target.xml"}};
  original->mModel.CastShadow = false;
  original->mPath.PathFile = "Paths/Loop.xml";
  original->mPath.MaxVelocity = 7.5f;
  // Differs from the default of 50 expected below, so a form that did carry the graphic info would
  // be noticed.
  original->mInfo.VisibleRadius = 99.0f;

  XMLWriter writer;
  writer.Open("model.xml");
  WriteCog(writer, *original);
  // Closed before the reader opens the same file, so that the whole document has been written out.
  writer.Close();
  XMLReader reader;
  reader.Open("model.xml");
  auto* copy = static_cast<ModelCog*>(cogs.CreateCog("ModelCog"));
  ReadCog(reader, *copy);
  BinaryStream out;
  original->WriteBinary(out);
  BinaryStream in(out.Data());
  auto* binary = static_cast<ModelCog*>(cogs.CreateCog("ModelCog"));
  binary->ReadBinary(in);
  // A binary read that runs out of data sets this flag, so it is checked before the values are
  // compared.
  EXPECT_FALSE(in.Failed());
  // One cog came back through XML and the other through the binary stream; both must meet the same
  // expectations.
  for (ModelCog* read : {copy, binary}) {
    EXPECT_EQ(read->Position, Vector3(1, 2, 3));
    EXPECT_EQ(read->mModel.ModelFileName, "Models/Target.ZMF");
    EXPECT_EQ(read->mModel.Animations, original->mModel.Animations);
    // Fatal on a mismatch, because the next line reads the first entry.
    ASSERT_EQ(read->mModel.GetMethods().FileData.size(), 1u);
    EXPECT_EQ(read->mModel.GetMethods().FileData[0].material, "Materials/Target.xml");
    EXPECT_FALSE(read->mModel.CastShadow);
    EXPECT_EQ(read->mPath.PathFile, "Paths/Loop.xml");
    EXPECT_EQ(read->mPath.MaxVelocity, 7.5f);
    EXPECT_EQ(read->mInfo.VisibleRadius, 50.0f);
  }
}

}  // namespace
}  // namespace test
