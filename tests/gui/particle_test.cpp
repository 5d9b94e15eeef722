// Particles: the emit and release accumulators, lifetimes, the changers and
// their timing, the pool, the file format of an emitter, the component's
// streams, and the batches of the shared vertex ring.

#include <chrono>
#include <limits>

#include "graphics/ParticleSystem.h"
#include "gui/GuiTestSupport.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/XMLLoader.h"

namespace guitest {
namespace {

using namespace d3d9;

// An emitter that releases nothing by itself, with room for many.
std::unique_ptr<ParticleEmitter> QuietEmitter(uint32_t room = 1000) {
  auto emitter = std::make_unique<ParticleEmitter>();
  emitter->releaseInterval = 0.0f;
  emitter->maxParticles = room;
  // This runs before a test can add changers, so the tests that push some call Prepare again
  // before they emit.
  emitter->Prepare();
  return emitter;
}

// Emits with zero vectors for place and velocity, so movement seen in a test comes from its
// changers. The default lifetime of 10 outlasts the longest run of updates made with it, 3 seconds
// in all.
void Emit(ParticleEmitter& emitter, float amount, float lifetime = 10.0f) {
  emitter.Emit(amount, Vector3(), Vector3(), lifetime);
}

TEST(ParticleEmitter, EmitSpendsOneUnitPerParticleAtMostOnePerCall) {
  auto emitter = QuietEmitter();
  Emit(*emitter, 0.5f);
  EXPECT_EQ(emitter->GetLiveCount(), 0u);
  // The first half unit was carried over, so 0.5 + 0.5 reaches exactly 1, and making the particle
  // empties the accumulator.
  Emit(*emitter, 0.5f);
  EXPECT_EQ(emitter->GetLiveCount(), 1u);
  EXPECT_FLOAT_EQ(emitter->GetEmitAccumulator(), 0.0f);
  // Three units come in but the call makes one particle, so 2 units wait for later calls.
  Emit(*emitter, 3.0f);
  EXPECT_EQ(emitter->GetLiveCount(), 2u);
  EXPECT_FLOAT_EQ(emitter->GetEmitAccumulator(), 2.0f);

  // With no room the unit is spent without a particle.
  auto full = QuietEmitter(1);
  Emit(*full, 1.0f);
  Emit(*full, 0.2f);
  EXPECT_FLOAT_EQ(full->GetEmitAccumulator(), 0.2f);
  // 0.2 + 1.0 gives 1.2, enough for a particle, but the only place is taken. The unit goes anyway
  // and 0.2 stays, so a full emitter doesn't save up a backlog to pay out once a place is free.
  Emit(*full, 1.0f);
  EXPECT_EQ(full->GetLiveCount(), 1u);
  EXPECT_FLOAT_EQ(full->GetEmitAccumulator(), 0.2f);
}

TEST(ParticleEmitter, ParticleLivesThroughItsLifetimeThenGoesToThePool) {
  auto emitter = QuietEmitter();
  Emit(*emitter, 1.0f, 1.0f);
  // The pool is reached through static calls and may already hold particles from elsewhere, so the
  // checks compare with this count and not with fixed numbers. It is read after Emit, which may
  // itself take a particle from the pool.
  size_t pooled = ParticlePool::FreeCount();
  emitter->Update(0.5f, Vector3());
  // 0.5 + 0.5 is exact in binary, so the age equals the lifetime without rounding. A particle dies
  // only once its age is greater than its lifetime.
  emitter->Update(0.5f, Vector3());
  EXPECT_EQ(emitter->GetLiveCount(), 1u);  // age exactly 1.0
  emitter->Update(0.001f, Vector3());
  EXPECT_EQ(emitter->GetLiveCount(), 0u);
  EXPECT_EQ(ParticlePool::FreeCount(), pooled + 1);
  Emit(*emitter, 1.0f);
  EXPECT_EQ(ParticlePool::FreeCount(), pooled);  // taken back from the pool
}

TEST(ParticleEmitter, ChangersApplyWhenTheParticleReachesTheirStartTime) {
  auto emitter = QuietEmitter();
  ColorChanger darken;
  darken.StartTime = 0.0f;
  darken.EndTime = 2.0f;
  darken.RandColor = {{0, 0, 0, 1}, {0, 0, 0, 1}};
  SizeChanger grow;
  grow.StartTime = 0.5f;
  grow.EndTime = 1.5f;
  grow.RandSize = {4.0f, 4.0f};
  PositionChanger home;
  home.StartTime = 0.0f;
  home.EndTime = 1.0f;
  home.Target = Vector3(10, 0, 0);
  emitter->SizeChangers.push_back(grow);
  emitter->ColorChangers.push_back(darken);
  emitter->PositionChangers.push_back(home);
  emitter->Prepare();
  ASSERT_EQ(emitter->GetSortedChangers().size(), 3u);
  // The separate lists hold start times 0.5, 0 and 0. Prepare merges them into one list in order
  // of start time, which lets a particle walk through it with a single index.
  EXPECT_FLOAT_EQ(emitter->GetSortedChangers().back()->StartTime, 0.5f);

  Emit(*emitter, 1.0f);
  // The reference follows one live particle through all the updates below. It holds because the
  // particle's lifetime of 10 is well past the final age of 3.
  const Particle& p = *emitter->GetLive();
  // An index into the sorted list: the next changer due is number 2, the size changer.
  EXPECT_EQ(p.nextChanger, 2u);  // both changers of start time 0
  // A changer turns its target into a rate over its time span. Red goes from 1 to 0 in 2 seconds,
  // so -0.5 a second; alpha is already at its target of 1, so 0. The position changer does the
  // same through the velocity: 10 units in 1 second.
  EXPECT_FLOAT_EQ(p.colorRate.r, -0.5f);
  EXPECT_FLOAT_EQ(p.colorRate.a, 0.0f);
  EXPECT_EQ(p.velocity, Vector3(10, 0, 0));
  emitter->Update(0.25f, Vector3());
  // At age 0.25 the start time of 0.5 isn't reached, so the size changer has had no effect yet.
  EXPECT_FLOAT_EQ(p.sizeRate, 0.0f);
  emitter->Update(0.25f, Vector3());  // age 0.5
  EXPECT_FLOAT_EQ(p.sizeRate, 4.0f / 1.0f);
  emitter->Update(0.5f, Vector3());
  emitter->Update(0.5f, Vector3());
  emitter->Update(0.5f, Vector3());
  emitter->Update(0.5f, Vector3());  // age 2.5
  emitter->Update(0.5f, Vector3());  // age 3: the rate stays after EndTime
  // Nothing stops or clamps a rate at EndTime: 3 seconds at -0.5 take red from 1 to -0.5, past its
  // target of 0. In the same way 3 seconds at 10 bring x to 30, not to the target of 10.
  EXPECT_NEAR(p.color.r, -0.5f, 1e-5f);
  EXPECT_NEAR(p.color.a, 1.0f, 1e-5f);
  EXPECT_NEAR(p.position.x, 30.0f, 1e-3f);  // the velocity is kept too
}

TEST(ParticleEmitter, ChangerWithNoTimeLeftSetsItsTargetAtOnce) {
  auto emitter = QuietEmitter();
  // The first two changers keep their default times and act on the emit itself; the third starts
  // and ends at 0.5. With no span to divide by, the value is set outright and its rate is zero.
  ColorChanger flash;
  flash.RandColor = {{1, 0, 0, 1}, {1, 0, 0, 1}};
  PositionChanger jump;
  jump.Target = Vector3(1, 2, 3);
  VelocityChanger kick;
  kick.StartTime = kick.EndTime = 0.5f;
  kick.RandVec = {Vector3(0, 5, 0), Vector3(0, 5, 0)};
  emitter->ColorChangers.push_back(flash);
  emitter->PositionChangers.push_back(jump);
  emitter->VelocityChangers.push_back(kick);
  emitter->Prepare();
  Emit(*emitter, 1.0f);
  const Particle& p = *emitter->GetLive();
  EXPECT_EQ(p.color, Color(1, 0, 0, 1));
  EXPECT_EQ(p.colorRate, Color(0, 0, 0, 0));
  EXPECT_EQ(p.position, Vector3(1, 2, 3));
  // The jump wrote the position directly, so unlike a timed position changer it leaves no velocity
  // behind.
  EXPECT_EQ(p.velocity, Vector3());
  emitter->Update(0.5f, Vector3());
  EXPECT_EQ(p.velocity, Vector3(0, 5, 0));
  EXPECT_EQ(p.velocityRate, Vector3());
}

TEST(ParticleEmitter, ReleasedParticlesAreMadeWholeAtTheOrigin) {
  auto emitter = QuietEmitter(10);
  emitter->InitColor = {{0.2f, 0.3f, 0.4f, 0.5f}, {0.6f, 0.7f, 0.8f, 0.9f}};
  emitter->InitSize = {2.0f, 3.0f};
  emitter->timeToLive = 4.0f;
  // A particle that dies with a velocity leaves it in the pool.
  emitter->Emit(1.0f, Vector3(9, 9, 9), Vector3(5, 5, 5), 0.01f);
  // One step of 0.05 is past the lifetime of 0.01, so the particle dies here. The release interval
  // is still 0, so no other takes its place.
  emitter->Update(0.05f, Vector3());
  ASSERT_EQ(emitter->GetLiveCount(), 0u);

  // The value works as a rate per second: 30 over 0.1 seconds gives 3 units. Update turns them all
  // into particles in one go, where Emit would make at most one per call.
  emitter->releaseInterval = 30.0f;
  emitter->Update(0.1f, Vector3(1, 2, 3));
  EXPECT_EQ(emitter->GetLiveCount(), 3u);
  EXPECT_NEAR(emitter->GetReleaseAccumulator(), 0.0f, 1e-5f);
  for (const Particle* p = emitter->GetLive(); p; p = p->next) {
    EXPECT_EQ(p->position, Vector3(1, 2, 3));
    // Velocity and age must be reset on release, or a particle reused from the pool would carry
    // over what it had when it died. The age of 0 also shows that new particles don't age in the
    // update that releases them.
    EXPECT_EQ(p->velocity, Vector3());
    EXPECT_FLOAT_EQ(p->lifetime, 4.0f);
    EXPECT_FLOAT_EQ(p->age, 0.0f);
    EXPECT_GE(p->color.g, 0.3f);
    EXPECT_LE(p->color.g, 0.7f);
    EXPECT_GE(p->size, 2.0f);
    EXPECT_LE(p->size, 3.0f);
  }
}

TEST(ParticleEmitter, AHugeReleaseIntervalCannotSpin) {
  auto emitter = QuietEmitter(4000000000u);
  // At this size a float can't show the loss of a single unit: 1e30 - 1 is still 1e30, so a loop
  // that only counted units down would never end. The room of four billion makes the limit per
  // update the one that stops the release.
  emitter->releaseInterval = 1e30f;
  auto start = std::chrono::steady_clock::now();
  emitter->Update(1.0f, Vector3());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(emitter->GetLiveCount(), ParticleEmitter::kMaxReleasePerUpdate);
  // The units beyond the limit are dropped, so the next update doesn't start with a huge backlog.
  EXPECT_LT(emitter->GetReleaseAccumulator(), 1.0f);
  auto endless = QuietEmitter();
  endless->releaseInterval = std::numeric_limits<float>::infinity();
  endless->Update(1.0f, Vector3());
  EXPECT_EQ(endless->GetLiveCount(), 0u);
  EXPECT_FLOAT_EQ(endless->GetReleaseAccumulator(), 0.0f);
}

// ---- files and the component ----

const char kEmitterFile[] =
    "<?xml version=\"1.0\"?><Stream><serializable>"
    "<bool name=\"Relative\">true</bool><int name=\"SpecialUpdater\">2</int>"
    "<vector name=\"gravity\"><real>0</real><real>-9</real><real>0</real></vector>"
    "<vector name=\"SphereVariance\"><real>1</real><real>1</real><real>1</real></vector>"
    "<serializable "
    "name=\"InitVelocity\"><vector><real>0</real><real>0</real><real>0</real></vector>"
    "<vector><real>1</real><real>2</real><real>3</real></vector></serializable>"
    "<vector name=\"EmitRadius\"><real>0</real><real>0</real><real>4</real></vector>"
    "<serializable "
    "name=\"InitColor\"><color><real>1</real><real>0</real><real>0</real><real>1</real></color>"
    "<color><real>1</real><real>0.5</real><real>0</real><real>1</real></color></serializable>"
    "<serializable name=\"InitSize\"><real>2</real><real>3</real></serializable>"
    "<uint name=\"maxParticles\">700</uint><uint name=\"numToRelease\">5</uint>"
    "<real name=\"releaseInterval\">12.5</real><real name=\"timeToLive\">1.5</real>"
    "<list name=\"ColorChangers\" size=\"1\" "
    "type=\"serializable\"><serializable><real>0.5</real><real>1</real>"
    "<serializable><color><real>0</real><real>0</real><real>0</real><real>0</real></color>"
    "<color><real>0</real><real>0</real><real>0</real><real>0</real></color></serializable></"
    "serializable></list>"
    "<list name=\"SizeChangers\" size=\"0\" type=\"serializable\"></list>"
    "<list name=\"VelocityChangers\" type=\"serializable\"></list>"
    "<list name=\"PositionChangers\" size=\"1\" "
    "type=\"serializable\"><serializable><real>0</real><real>2</real>"
    "<vector><real>5</real><real>6</real><real>7</real></vector><real>0.5</real></serializable></"
    "list>"
    "<texture name=\"Texture1\"></texture><texture name=\"Texture2\">Textures/white.bmp</texture>"
    "<string name=\"BlendMode\">Alpha</string>"
    "</serializable></Stream>";

class ParticleFileTest : public GuiHostTest {};

TEST_F(ParticleFileTest, EmitterFileGivesItsNineteenValuesInOrder) {
  WriteText("Probe.xml", kEmitterFile);
  ParticleSystem system;
  // The same file twice must give two emitters; the second is checked, so reading the first must
  // not disturb it.
  system.ParticlesSystemFiles = {"Probe.xml", "Probe.xml"};
  // Setting the owner is what loads the files, and a null owner is enough for that.
  system.SetOwner(nullptr);
  ASSERT_EQ(system.GetEmitterCount(), 2u);
  const ParticleEmitter& e = *system.GetEmitter(1);
  EXPECT_TRUE(e.Relative);
  EXPECT_EQ(e.SpecialUpdater, 2);
  EXPECT_EQ(e.gravity, Vector3(0, -9, 0));
  EXPECT_EQ(e.InitVelocity.Max, Vector3(1, 2, 3));
  EXPECT_EQ(e.EmitRadius, Vector3(0, 0, 4));
  EXPECT_EQ(e.InitColor.Max, Color(1, 0.5f, 0, 1));
  EXPECT_FLOAT_EQ(e.InitSize.Max, 3.0f);
  EXPECT_EQ(e.maxParticles, 700u);
  EXPECT_EQ(e.numToRelease, 5u);
  EXPECT_FLOAT_EQ(e.releaseInterval, 12.5f);
  EXPECT_FLOAT_EQ(e.timeToLive, 1.5f);
  ASSERT_EQ(e.ColorChangers.size(), 1u);
  EXPECT_FLOAT_EQ(e.ColorChangers[0].StartTime, 0.5f);
  EXPECT_TRUE(e.VelocityChangers.empty());  // no "size": empty
  ASSERT_EQ(e.PositionChangers.size(), 1u);
  EXPECT_EQ(e.PositionChangers[0].Target, Vector3(5, 6, 7));
  EXPECT_FLOAT_EQ(e.PositionChangers[0].Scale, 0.5f);
  EXPECT_FALSE(e.Texture1.IsSet());
  EXPECT_FALSE(e.Texture2.IsSet());  // kept by name only
  EXPECT_EQ(e.Texture2.GetFileName(), "Textures/white.bmp");
  EXPECT_EQ(e.BlendMode, "Alpha");
  EXPECT_EQ(system.GetEmitter(2), nullptr);
}

TEST_F(ParticleFileTest, ShippedEmitterFilesLoadWithTheirTextures) {
  ParticleSystem system;
  system.ParticlesSystemFiles = {"Particles/DeadBoid.xml", "Particles/Trail.xml",
                                 "Particles/Shot.xml",     "Particles/Burst.xml",
                                 "Particles/Spark.xml",    "Particles/Smoke.xml"};
  system.SetOwner(nullptr);
  ASSERT_EQ(system.GetEmitterCount(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(system.GetEmitter(i)->Texture1.IsSet()) << system.ParticlesSystemFiles[i];
    EXPECT_GT(system.GetEmitter(i)->maxParticles, 1000u) << system.ParticlesSystemFiles[i];
  }
}

TEST_F(ParticleFileTest, AnOversizedChangerListIsCutAndThenFails) {
  std::string text = kEmitterFile;
  // The first match is the ColorChangers list, and 8 is the length of the text replaced. Only the
  // stated size changes; the list still holds one entry.
  text.replace(text.find("size=\"1\""), 8, "size=\"99999999\"");
  WriteText("Huge.xml", text);
  ParticleSystem system;
  system.ParticlesSystemFiles = {"Huge.xml"};
  FatalError error = test::ExpectFatal([&] { system.SetOwner(nullptr); });
  EXPECT_NE(error.message.find("XML File is not correct"), std::string::npos);
}

TEST_F(ParticleFileTest, ComponentStreamsItsFileNames) {
  ParticleSystem system;
  system.ParticlesSystemFiles = {"Particles/Trail.xml", "Particles/Shot.xml"};
  XMLWriter writer;
  writer.Open("System.xml");
  // The cast picks the overload that takes a Component, so the system is streamed as a component
  // through its base class.
  writer.Write("particles", static_cast<const Component&>(system));
  writer.Close();
  std::string text = ReadText("System.xml");
  EXPECT_NE(text.find("CompID=\"3\""), std::string::npos);
  EXPECT_NE(text.find("<list name=\"ParticlesSystemFiles\" size=\"2\" type=\"string\">"),
            std::string::npos);
  ParticleSystem read;
  XMLReader reader;
  reader.Open("System.xml");
  reader.Read("particles", static_cast<Component&>(read));
  EXPECT_EQ(read.ParticlesSystemFiles, system.ParticlesSystemFiles);
  EXPECT_EQ(read.GetEmitterCount(), 0u);  // loaded only when the owner is set

  BinaryStream out;
  system.WriteBinary(out);
  // The length of 12 must be given, since a string built from the bare literal would end at its
  // first zero byte. The numbers are little-endian: the 3 matches the CompID in the XML, and the
  // last four bytes are the 2 file names.
  EXPECT_EQ(out.Data().substr(0, 12), std::string("\x03\0\0\0\0\0\0\0\x02\0\0\0", 12));
  BinaryStream in(out.Data());
  ParticleSystem binary;
  binary.ReadBinary(in);
  EXPECT_EQ(binary.ParticlesSystemFiles, system.ParticlesSystemFiles);
}

// ---- drawing ----

class ParticleDrawTest : public GuiHostTest {
 protected:
  std::vector<ParticleEmitter::Batch> DrawWith(uint32_t particles) {
    auto emitter = QuietEmitter(particles);
    // One call per particle, because a single Emit makes no more than one whatever the amount.
    for (uint32_t i = 0; i < particles; ++i) Emit(*emitter, 1.0f);
    emitter->Render(graphics->GetDevice());
    return emitter->GetLastBatches();
  }
  static std::vector<std::pair<uint32_t, uint32_t>> Pairs(
      const std::vector<ParticleEmitter::Batch>& batches) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (const auto& batch : batches) pairs.emplace_back(batch.offset, batch.count);
    return pairs;
  }
};

TEST_F(ParticleDrawTest, ParticlesGoOutInBatchesRoundTheRing) {
  using Batches = std::vector<std::pair<uint32_t, uint32_t>>;
  ASSERT_NE(ParticleRenderer::GetBuffer(), nullptr);
  EXPECT_EQ(Pairs(DrawWith(600)), (Batches{{0, 512}, {512, 88}}));
  // A new draw starts at offset 0 again, though the one before ended at 600.
  EXPECT_EQ(Pairs(DrawWith(512)), (Batches{{0, 512}}));
  EXPECT_TRUE(DrawWith(0).empty());
  // Four full batches reach 2048, where the ring ends, so the fifth goes back to offset 0. The
  // last takes the remaining 2600 - 2560 = 40.
  EXPECT_EQ(Pairs(DrawWith(2600)),
            (Batches{{0, 512}, {512, 512}, {1024, 512}, {1536, 512}, {0, 512}, {512, 40}}));
}

TEST_F(ParticleDrawTest, OnlyAlphaExactlyBlendsByAlpha) {
  IDirect3DDevice9* device = graphics->GetDevice();
  auto emitter = QuietEmitter();
  emitter->InitSize = {6.0f, 9.0f};
  emitter->BlendMode = "Alpha";
  // No particle has been emitted, yet Render still sets the states that are read back here.
  emitter->Render(device);
  uint32_t source = 0, dest = 0, size = 0;
  device->GetRenderState(D3DRS_SRCBLEND, &source);
  device->GetRenderState(D3DRS_DESTBLEND, &dest);
  device->GetRenderState(D3DRS_POINTSIZE, &size);
  EXPECT_EQ(source, uint32_t(D3DBLEND_SRCALPHA));
  EXPECT_EQ(dest, uint32_t(D3DBLEND_INVSRCALPHA));
  // Render states are 32-bit integers, so the float size is compared by its bit pattern.
  EXPECT_EQ(size, FloatBits(6.0f));  // every particle at the smallest size

  // A marker value: if Render leaves the source blend alone, it is still there afterwards. The
  // lower-case name doesn't match "Alpha", so only the destination blend is set, to ONE.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  emitter->BlendMode = "alpha";
  emitter->Render(device);
  device->GetRenderState(D3DRS_SRCBLEND, &source);
  device->GetRenderState(D3DRS_DESTBLEND, &dest);
  EXPECT_EQ(source, uint32_t(D3DBLEND_ZERO));  // left as it was
  EXPECT_EQ(dest, uint32_t(D3DBLEND_ONE));
}

}  // namespace
}  // namespace guitest
