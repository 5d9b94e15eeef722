// The boid renderer: trail particles of living boids (one a frame at most,
// none while paused), rising particles of dead boids, what it does without
// the emitters it needs, and its streams.

#include "ai/FlockController.h"
#include "graphics/BoidRender.h"
#include "gui/GuiTestSupport.h"
#include "platform/win32/Win32.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/CoreEngine.h"

namespace guitest {
namespace {

class BoidProbe : public CogOf<BoidProbe, PositionalCog> {
 public:
  static void Register(CogClass& type) {
    type.AddComponent<&BoidProbe::mParticles>(ParticleSystem::kCompID);
    type.AddComponent<&BoidProbe::mBoids>(BoidRender::kCompID);
    type.AddComponent<&BoidProbe::mFlock>(FlockController::kCompID);
    type.AddComponent<&BoidProbe::mInfo>(BasicGraphicInfo::kCompID);
  }
  // Members are destroyed in reverse order, so the boid renderer goes before the flock and the
  // particles it draws on.
  BasicGraphicInfo mInfo;
  ParticleSystem mParticles;
  FlockController mFlock;
  BoidRender mBoids;
};

CogTypeRegistrar<BoidProbe> sBoidProbe("BoidProbe");

// The elements have no names, so their order carries the meaning. The tests compare exact particle
// counts, which works because this emitter adds none of its own during the frames that SetUp runs.
const char kQuietEmitter[] =
    "<?xml version=\"1.0\"?><Stream><serializable><bool>false</bool><int>0</int>"
    "<vector><real>0</real><real>0</real><real>0</real></vector>"
    "<vector><real>0</real><real>0</real><real>0</real></vector><serializable/>"
    "<vector><real>0</real><real>0</real><real>0</real></vector><serializable/><serializable/>"
    "<uint>1000</uint><uint>1</uint><real>0</real><real>1</real><list/><list/><list/><list/>"
    "<texture></texture><texture></texture><string>Alpha</string></serializable></Stream>";

class BoidRenderTest : public GuiHostTest {
 protected:
  void SetUp() override {
    // The base class goes first because it changes into the test's own folder; Quiet.xml then
    // lands there and exists before the probe is set up with it.
    GuiHostTest::SetUp();
    WriteText("Quiet.xml", kQuietEmitter);
    probe = MakeBoidProbe(2);
    // Frames of the fixed 1/60 s clock.
    NextFrame();
    NextFrame();
    // The timer values expected below hold for this frame length, so a different clock stops the
    // test here.
    ASSERT_NEAR(host->core->GetFrameTimer().GetFrameTime(), 1.0 / 60.0, 1e-6);
  }
  BoidProbe* MakeBoidProbe(int emitters) {
    auto* cog = static_cast<BoidProbe*>(host->core->GetCogControl().CreateCog("BoidProbe"));
    // The list is filled before Setup, so the number of entries decides how many emitters the
    // probe has; they all use the same file.
    cog->mParticles.ParticlesSystemFiles.assign(size_t(emitters), "Quiet.xml");
    cog->Setup(0);
    return cog;
  }
  void NextFrame() {
    win32::PumpMessage();
    host->RunFrames(1);
  }
  Boid* AddBoid(BoidList& list, const Vector3& position, float emit) {
    auto* boid = new Boid();
    boid->position = position;
    boid->heading = Vector3(1, 0, 0);
    boid->emitTimer = emit;
    list.push_back(boid);
    return boid;
  }
  // Both accessors dereference without a check and rely on a probe made with two emitters.
  ParticleEmitter& Dead() { return *probe->mParticles.GetEmitter(BoidRender::kDeadEmitter); }
  ParticleEmitter& Trail() { return *probe->mParticles.GetEmitter(BoidRender::kTrailEmitter); }

  BoidProbe* probe = nullptr;
};

TEST_F(BoidRenderTest, LivingBoidsLeaveAtMostOneTrailParticleAFrame) {
  BoidList& group = probe->mFlock.GetGroups()[0].boids;
  Boid* a = AddBoid(group, Vector3(1, 2, 3), 0.0f);
  Boid* b = AddBoid(probe->mFlock.GetGroups()[4].boids, Vector3(5, 5, 5), 0.99f);
  // A frame of 1/60 s adds 1 to a living boid's timer, and a particle takes 1 away. The first goes
  // from 0 to 1 and back to 0; the second from 0.99 to 1.99 and back to 0.99.
  probe->mBoids.Render(nullptr);
  EXPECT_EQ(Trail().GetLiveCount(), 2u);
  EXPECT_NEAR(a->emitTimer, 0.0f, 1e-5f);
  EXPECT_NEAR(b->emitTimer, 0.99f, 1e-5f);  // one a frame, the rest kept
  // Groups in ascending order: group 4's particle came last, so it is newest.
  const Particle& newest = *Trail().GetLive();
  // The particle starts 0.1 behind the boid, against its heading of +x: 5 - 0.1 = 4.9.
  EXPECT_NEAR(newest.position.x, 4.9f, 1e-5f);
  EXPECT_FLOAT_EQ(newest.lifetime, 0.3f);
  EXPECT_EQ(newest.velocity, Vector3());
  EXPECT_EQ(Dead().GetLiveCount(), 0u);

  host->core->GetFrameTimer().SetPaused(true);
  // Paused, the timer gains nothing either, so no burst of particles is saved up for later.
  probe->mBoids.Render(nullptr);
  EXPECT_EQ(Trail().GetLiveCount(), 2u);
  EXPECT_NEAR(b->emitTimer, 0.99f, 1e-5f);
}

TEST_F(BoidRenderTest, DeadBoidsRiseOneParticleAFrameEvenWhilePaused) {
  Boid* dead = AddBoid(probe->mFlock.GetDeadBoids(), Vector3(10, 0, 10), 0.0f);
  host->core->GetFrameTimer().SetPaused(true);
  // Render is called directly with no engine frame between, so the particles do not age and the
  // newest still has its full lifetime. Dead boids leave their timer alone: each call adds one
  // particle.
  for (int frame = 0; frame < 3; ++frame) probe->mBoids.Render(nullptr);
  EXPECT_EQ(Dead().GetLiveCount(), 3u);
  EXPECT_FLOAT_EQ(dead->emitTimer, 0.0f);
  const Particle& p = *Dead().GetLive();
  EXPECT_EQ(p.velocity, Vector3(0, 10, 0));
  EXPECT_FLOAT_EQ(p.lifetime, 1.0f);
  // The particle appears at a distance of 0.5 from the boid, so the length of the offset is
  // compared and not the position.
  EXPECT_NEAR((p.position - dead->position).Length(), 0.5f, 1e-4f);
}

TEST_F(BoidRenderTest, MissingEmittersOrParticlesSkipTheirPart) {
  // The single emitter has index 0, which serves the dead boids. The living one finds no trail
  // emitter and adds nothing, so two boids give a count of 1.
  BoidProbe* one = MakeBoidProbe(1);
  AddBoid(one->mFlock.GetGroups()[0].boids, Vector3(), 0.0f);
  AddBoid(one->mFlock.GetDeadBoids(), Vector3(), 0.0f);
  one->mBoids.Render(nullptr);
  EXPECT_EQ(one->mParticles.GetEmitter(0)->GetLiveCount(), 1u);  // the dead boid only

  BoidRender alone;
  // Without an owner there are no sibling components to fetch; the test passes if Render returns.
  alone.SetOwner(nullptr);
  alone.Render(nullptr);
}

TEST_F(BoidRenderTest, ModelNameAndMaterialSurviveBothStreams) {
  BoidRender& boids = probe->mBoids;
  EXPECT_EQ(boids.ModelFileName, "Models/Nanite.ZMF");
  boids.ModelFileName = "Models/Other.ZMF";
  boids.mMaterial.mDiffuseTexture.SetFileName("Textures/white.bmp");
  boids.mMaterial.mSpecular = Color(0.1f, 0.2f, 0.3f, 0.4f);
  boids.mMaterial.mPower = 12.0f;
  boids.mMaterial.mParams = Vector3(1, 2, 3);

  XMLWriter writer;
  writer.Open("Boids.xml");
  writer.Write("boids", static_cast<const Component&>(boids));
  // Closed before the file is read back, so that all of the text has reached it.
  writer.Close();
  std::string text = ReadText("Boids.xml");
  EXPECT_NE(text.find("CompID=\"32\""), std::string::npos);
  EXPECT_NE(text.find("<material name=\"Material\">"), std::string::npos);
  BoidRender read;
  XMLReader reader;
  reader.Open("Boids.xml");
  reader.Read("boids", static_cast<Component&>(read));
  EXPECT_EQ(read.ModelFileName, "Models/Other.ZMF");
  EXPECT_EQ(read.mMaterial.mDiffuseTexture.GetFileName(), "Textures/white.bmp");
  EXPECT_FALSE(read.mMaterial.mDiffuseTexture.IsSet());  // kept, not loaded
  EXPECT_EQ(read.mMaterial.mSpecular, Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_FLOAT_EQ(read.mMaterial.mPower, 12.0f);

  BinaryStream out;
  boids.WriteBinary(out);
  // Header, four strings, three colours, Power and Params.
  EXPECT_EQ(out.Data().size(), 8u + (4 + 16) + (4 + 18) + 4 + 4 + 3 * 16 + 4 + 12);
  BinaryStream in(out.Data());
  BoidRender binary;
  binary.ReadBinary(in);
  // A reader that asked for more bytes than were written would have set the failure flag.
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(binary.ModelFileName, "Models/Other.ZMF");
  EXPECT_EQ(binary.mMaterial.mParams, Vector3(1, 2, 3));
  EXPECT_EQ(binary.mMaterial.mSpecular, Color(0.1f, 0.2f, 0.3f, 0.4f));
}

}  // namespace
}  // namespace guitest
