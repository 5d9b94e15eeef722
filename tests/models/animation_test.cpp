// Skeletons, clips and the animation player: key sampling, the two skeleton
// walks, advancing and looping, and the procedural bone animator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "graphics/Animate.h"
#include "graphics/AnimationObj.h"
#include "graphics/GraphicsCogs.h"
#include "graphics/Skeleton.h"
#include "support/EngineHost.h"

namespace test {
namespace {

using d3dx9::D3DXMATRIX;

// A key written without a rotation gets the default Quaternion, which the tests below treat as no
// turn.
KeyFrame At(float time, Vector3 position, Quaternion rotation = {}) {
  return KeyFrame{time, position, rotation};
}

// D3DX matrices act on row vectors, so the translation sits in the fourth row, not the fourth
// column.
Vector3 Translation(const D3DXMATRIX& m) { return Vector3(m(3, 0), m(3, 1), m(3, 2)); }

// Relies on a default-constructed D3DXMATRIX being the identity. The compare is bit by bit, so
// even a -0.0 in place of 0.0 fails it.
bool IsIdentity(const D3DXMATRIX& m) {
  D3DXMATRIX identity;
  return std::memcmp(&m, &identity, sizeof(m)) == 0;
}

// A clip of n tracks, each one key at the origin unless given.
Clip MakeClip(size_t tracks, float length = 1.0f) {
  Clip clip;
  clip.length = length;
  clip.tracks.assign(tracks, Track{{At(0, Vector3())}});
  return clip;
}

TEST(ClipSampling, InterpolatesSnapsToNearKeysAndHoldsTheLast) {
  Clip clip = MakeClip(1, 1.0f);
  clip.tracks[0].keys = {At(0, Vector3(0, 0, 0)), At(1, Vector3(2, 0, 0))};
  AnimationObj player;
  player.SetBoneCount(1);
  struct Case {
    float time;
    Vector3 expected;
  };
  // At 0.25 the x is 0.25 * 2 = 0.5. At 0.99995 plain interpolation would give 1.9999, outside the
  // 1e-5 tolerance, so only a snap to the key at 1 passes. The times also run backwards after 3.0:
  // a sample must not depend on the one before it being earlier.
  for (const Case& c : {Case{0.25f, {0.5f, 0, 0}}, Case{0.99995f, {2, 0, 0}}, Case{3.0f, {2, 0, 0}},
                        Case{0.5f, {1, 0, 0}}, Case{0.0f, {0, 0, 0}}}) {
    player.time = c.time;
    Quaternion rotation;
    Vector3 position;
    clip.Sample(0, player, rotation, position);
    EXPECT_NEAR(position.x, c.expected.x, 1e-5f) << c.time;
  }
}

TEST(ClipSampling, ASingleKeyAlwaysAnswersAndMissingTracksAreIdentity) {
  Clip clip = MakeClip(1);
  clip.tracks[0].keys = {At(0.5f, Vector3(3, 4, 5), Quaternion(0, 1, 0, 0))};
  AnimationObj player;
  player.SetBoneCount(3);
  player.AddAnimation(&clip);
  player.SetAnimation(0, true);
  // Before, on and after the only key, which sits at 0.5.
  for (float t : {0.0f, 0.5f, 7.0f}) {
    player.time = t;
    EXPECT_EQ(Translation(player.GetBoneLocal(0)), Vector3(3, 4, 5));
  }
  // Track 2 does not exist: the bone stays where its parent puts it.
  EXPECT_TRUE(IsIdentity(player.GetBoneLocal(2)));
}

// Bones 0 (root), 1 and 2 under 0, 3 under 1; each moves one unit along x
// from its parent, so the world x tells how deep the walk put it.
TEST(SkeletonWalk, LinksChildrenInBoneOrderAndWalksEveryRoot) {
  Skeleton skeleton;
  skeleton.mRecords.resize(5);
  // Bones 0 and 4 have no parent, hence the two roots expected below.
  const uint32_t parents[5] = {kNoParent, 0, 0, 1, kNoParent};
  for (int i = 0; i < 5; ++i) skeleton.mRecords[size_t(i)].parent = parents[i];
  skeleton.BuildBones();
  ASSERT_EQ(skeleton.Roots().size(), 2u);
  ASSERT_EQ(skeleton.GetBone(0).children.size(), 2u);
  EXPECT_EQ(skeleton.GetBone(0).children[0]->index, 1u);
  EXPECT_EQ(skeleton.GetBone(0).children[1]->index, 2u);
  EXPECT_EQ(skeleton.GetBone(1).children[0]->index, 3u);

  Clip clip = MakeClip(5);
  for (Track& track : clip.tracks) track.keys[0].position = Vector3(1, 0, 0);
  AnimationObj player;
  player.SetBoneCount(5);
  player.AddAnimation(&clip);
  player.SetAnimation(0, false);
  D3DXMATRIX root;
  // The height of 10 comes from the root matrix alone, so finding it in every palette entry shows
  // that both trees start from that matrix.
  d3dx9::D3DXMatrixTranslation(&root, 0, 10, 0);
  skeleton.UpdateHierarchy(root, player);
  const float depth[5] = {1, 2, 2, 3, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Translation(player.GetPalette()[size_t(i)]), Vector3(depth[i], 10, 0)) << i;
  }

  // The skin walk covers the first tree only and applies the offsets.
  AnimationObj skin;
  // A fresh player, so that the entry for bone 4 still holds its starting identity if the walk
  // skips it.
  skin.SetBoneCount(5);
  skin.AddAnimation(&clip);
  skin.SetAnimation(0, false);
  for (BoneRecord& record : skeleton.mRecords) {
    std::fill(std::begin(record.matrix), std::end(record.matrix), 0.0f);
    // Elements 0, 5, 10 and 15 are the diagonal, which makes each offset matrix an identity.
    for (int d = 0; d < 4; ++d) record.matrix[d * 5] = 1.0f;
  }
  // Element 12 is the x translation. Bone 3 stands at x = 3, so its offset brings it to 0, while
  // bone 1 with an identity offset stays at 2.
  skeleton.mRecords[3].matrix[12] = -3;  // back to bone 3's own origin
  skeleton.BuildBones();
  skeleton.UpdateSkin(D3DXMATRIX(), skin);
  EXPECT_EQ(Translation(skin.GetPalette()[3]), Vector3(0, 0, 0));
  EXPECT_EQ(Translation(skin.GetPalette()[1]), Vector3(2, 0, 0));
  EXPECT_TRUE(IsIdentity(skin.GetPalette()[4]));  // the second root is not walked
}

TEST(AnimationPlayer, LoopsToZeroAndStopsAtTheEndOfANonLoopingClip) {
  Clip clip = MakeClip(1, 2.0f);
  AnimationObj player;
  player.SetBoneCount(1);
  player.AddAnimation(&clip);
  player.SetAnimation(0, true);
  // The clip may rest exactly on its end at 2.0. The next step would reach 2.5 and goes back to 0,
  // not to the remainder 0.5.
  for (float expected : {0.5f, 1.0f, 1.5f, 2.0f, 0.0f}) {
    player.Advance(0.5f);
    EXPECT_FLOAT_EQ(player.time, expected);
  }
  player.SetAnimation(0, false);
  // 1.5 + 1.5 would be 3.0; the time is held at the length, 2.0, and the player stops.
  player.Advance(1.5f);
  player.Advance(1.5f);
  EXPECT_FLOAT_EQ(player.time, 2.0f);
  EXPECT_FALSE(player.playing);
  player.Advance(1.0f);
  EXPECT_FLOAT_EQ(player.time, 2.0f);

  // The clip's speed scales the time; SetAnimation resets it but does not
  // start playing again.
  clip.speed = 0.5f;
  // The stop at the clip's end left this false, and Advance does not move a stopped player.
  player.playing = true;
  player.SetAnimation(0, true);
  player.Advance(1.0f);
  EXPECT_FLOAT_EQ(player.time, 0.5f);
}

TEST(AnimationPlayer, WithoutAClipNothingHappensAndABadIndexIsFatal) {
  AnimationObj player;
  player.SetBoneCount(2);
  EXPECT_FALSE(player.Update(nullptr, 1.0f, D3DXMATRIX()));
  player.Advance(1.0f);
  EXPECT_EQ(player.time, 0.0f);
  Clip clip = MakeClip(2);
  EXPECT_EQ(player.AddAnimation(&clip), 0u);
  EXPECT_FALSE(player.Update(nullptr, 1.0f, D3DXMATRIX()));  // no current clip yet
  EXPECT_EQ(player.GetAnimationCount(), 0u);
  // The only clip has index 0, so 1 is the first index out of range.
  FatalError error = ExpectFatal([&] { player.SetAnimation(1, true); });
  EXPECT_EQ(error.message, "Invalid Animation Index");
  error = ExpectFatal([&] { player.CheckTracks(3, "Models/Short.ZMF"); });
  EXPECT_NE(error.message.find("fewer tracks (2) than bones (3)"), std::string::npos);
}

// ---- the bone animator over a ModelCog's player ----

class AnimateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Start();
    cog = static_cast<ModelCog*>(host.core->GetCogControl().CreateCog("ModelCog"));
    clip = MakeClip(4);
    AnimationObj& player = cog->mModel.GetAnimation();
    player.SetBoneCount(4);
    player.AddAnimation(&clip);
    player.SetAnimation(0, true);
    // Stopped here so that the tests can tell which modes start the clip again.
    player.playing = false;
    animate.reset(Animate::Create("Animate"));
    animate->Init(cog);
  }

  // Members are destroyed in reverse order, so the animator goes first, then the clip that the
  // player and the animator work on, and the engine last.
  EngineHost host;
  ModelCog* cog = nullptr;
  Clip clip;
  std::unique_ptr<Animate> animate;
};

TEST_F(AnimateTest, OrbitKeepsRadiusFourAndSpinTurnsTheFirstTwoParts) {
  animate->SetMode(Animate::kOrbit);
  // Seven steps of 0.13 s at four radians a second make 3.64 radians, more than half a turn.
  for (int i = 0; i < 7; ++i) {
    animate->Update(0.13f);
    for (int track = 1; track <= 3; ++track) {
      EXPECT_NEAR(clip.tracks[size_t(track)].keys[0].position.Length(), 4.0f, 1e-4f);
    }
  }
  EXPECT_EQ(clip.tracks[0].keys[0].position, Vector3());

  animate->SetMode(Animate::kSpin);
  animate->Update(0.1f);
  // Read after Update, so it is the angle the keys were just written with, whether or not SetMode
  // restarts the time.
  float angle = animate->GetTime();
  Quaternion expected = Quaternion::FromAxisAngle(Vector3(1, 0, 1).GetNormalized(), angle);
  EXPECT_NEAR(clip.tracks[1].keys[0].rotation.w, expected.w, 1e-6f);
  // The w of a turn by an angle is the cosine of half of it; the second part runs 1.5 radians
  // ahead of the first.
  EXPECT_NEAR(clip.tracks[2].keys[0].rotation.w, std::cos((angle + 1.5f) / 2), 1e-6f);
  EXPECT_FALSE(cog->mModel.GetAnimation().playing);
}

TEST_F(AnimateTest, TimeGrowsFourRadiansASecondAndModeZeroOnlyRestartsTheClip) {
  // No mode has been set yet: the time grows, 1.0 s * 4 = 4.0, but the keys stay as they were
  // made.
  animate->Update(0.5f);
  animate->Update(0.5f);
  EXPECT_FLOAT_EQ(animate->GetTime(), 4.0f);
  for (const Track& track : clip.tracks) {
    EXPECT_EQ(track.keys[0].position, Vector3());
    EXPECT_EQ(track.keys[0].rotation, Quaternion());
  }
  animate->SetMode(Animate::kOwnAnimation);
  EXPECT_TRUE(cog->mModel.GetAnimation().playing);
}

TEST_F(AnimateTest, AClipWithTooFewTracksIsLeftAlone) {
  // Orbit moves tracks 1 to 3. Track 1 exists here and must still not move: a clip that is too
  // short is skipped whole, not written as far as it goes.
  Clip shortClip = MakeClip(2);
  AnimationObj& player = cog->mModel.GetAnimation();
  player.AddAnimation(&shortClip);
  player.SetAnimation(1, true);
  animate->SetMode(Animate::kOrbit);
  animate->Update(1.0f);
  EXPECT_EQ(shortClip.tracks[1].keys[0].position, Vector3());
}

}  // namespace
}  // namespace test
