/*
 * Turns the boids of a flock into particles of the same cog. SetOwner has to run once the Flock
 * Controller is on the cog, because it looks that component up a single time, while Render looks
 * up the Particle System on each call. Render then walks the living boids and after them the dead
 * ones, and both loops pace themselves with the boid's own emitTimer.
 */
#include "graphics/BoidRender.h"

#include "ai/FlockController.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/ParticleSystem.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

namespace {

constexpr uint32_t kVersion = 0;
// A living boid emits up to 60 trail particles a second, one a frame.
constexpr float kTrailRate = 60.0f;
constexpr float kTrailBehind = 0.1f;
constexpr float kTrailLifetime = 0.3f;
constexpr float kDeadLifetime = 1.0f;
const Vector3 kDeadRise(0.0f, 10.0f, 0.0f);

// Gives 0 when there is no engine, which the trail loop in Render treats like a pause.
float FrameSeconds() {
  CoreEngine* core = CoreEngine::Instance();
  return core ? float(core->GetFrameTimer().GetFrameTime()) : 0.0f;
}

}  // namespace

template <class A>
void BoidRender::Fields(A& a) {
  a("ModelFileName", ModelFileName);
  a("Material", Group("material", mMaterial));
}

void BoidRender::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void BoidRender::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void BoidRender::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void BoidRender::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void BoidRender::SetOwner(Cog* owner) {
  mOwner = owner;
  // A null owner leaves mFlock as it was; Render still stops early, since without an owner it has
  // no Particle System.
  if (!owner) return;
  if (auto* info =
          dynamic_cast<BasicGraphicInfo*>(owner->GetComponent(BasicGraphicInfo::kCompID))) {
    info->SetBoidRender(this);
  }
  mFlock = dynamic_cast<FlockController*>(owner->GetComponent(FlockController::kCompID));
}

void BoidRender::Render(d3d9::IDirect3DDevice9*) {
  auto* particles =
      mOwner ? dynamic_cast<ParticleSystem*>(mOwner->GetComponent(ParticleSystem::kCompID))
             : nullptr;
  if (!mFlock || !particles) return;
  float t = FrameSeconds();
  if (ParticleEmitter* trail = particles->GetEmitter(kTrailEmitter)) {
    for (auto& [number, group] : mFlock->GetGroups()) {
      for (Boid* boid : group.boids) {
        if (!(t > 0.0f)) continue;  // paused
        // A frame of 1/120 s adds 0.5, so a particle leaves on every second frame. Subtracting 1
        // instead of clearing keeps the fraction for the next frame.
        boid->emitTimer += t * kTrailRate;
        if (boid->emitTimer < 1.0f) continue;
        boid->emitTimer -= 1.0f;
        trail->Emit(1.0f, boid->position - boid->heading * kTrailBehind, Vector3(), kTrailLifetime);
      }
    }
  }
  if (ParticleEmitter* dead = particles->GetEmitter(kDeadEmitter)) {
    for (Boid* boid : mFlock->GetDeadBoids()) {
      // A whole step is added whatever t is, so dead boids go on emitting while the trails are
      // paused.
      boid->emitTimer += 1.0f;
      if (boid->emitTimer < 1.0f) continue;
      boid->emitTimer -= 1.0f;
      dead->Emit(1.0f, boid->position + RandomUnitVector() / 2.0f, kDeadRise, kDeadLifetime);
    }
  }
}
