/*
 * Gives the unit cogs common steps for bounds, animation, particles and blasts, and keeps no state
 * of its own. The two effect functions, EmitBurst and EmitExplosion, both end in EmitParticles,
 * which passes over a missing emitter. The LogicZaxel instance is looked up afresh on each call
 * and may be null, so every function that uses it has an answer for that case.
 */
#include "logic/units/UnitParts.h"

#include "graphics/Model.h"
#include "graphics/ParticleSystem.h"
#include "graphics/ZMModel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "physics/BoundingVolume.h"
#include "physics/QuadTree.h"
#include "zaxel/ZaxelMath.h"

namespace {

constexpr float kParticleLife = 1.2f;
constexpr float kBurstSpeed = 12.0f;
constexpr int kBurstFlashes = 10;
constexpr int kBurstSparks = 20;
constexpr float kBlastSpeed = 25.0f;
constexpr float kBlastStartRadius = 50.0f;
constexpr float kBlastEndRadius = 100.0f;
constexpr float kBlastStrength = 2.0f;

}  // namespace

void FitBoundsToModel(Model& model, BoundingVolume& bounds, QuadTreeComp& entry) {
  if (ZMModel* mesh = model.GetAsset()) bounds.BoundingRadius = mesh->radius;
  // Must follow the radius change, because the entry is given the new value. It also runs without
  // a mesh, with the radius the volume already had.
  QuadTree::Update(&entry, bounds.BoundingRadius);
}

void PlayAnimationOnce(Model& model, int32_t index) {
  AnimationObj& animation = model.GetAnimation();
  if (index < 0 || static_cast<size_t>(index) >= animation.GetAnimations().size()) return;
  animation.SetAnimation(index, false);
  animation.playing = true;
}

bool OwnsTheGame() {
  LogicZaxel* logic = LogicZaxel::Instance();
  // No logic instance counts as owning the game; only a network game that is not the server gives
  // false.
  return !logic || !logic->mMultiplayer || logic->mServer;
}

float LogicFrameTime() {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic ? logic->mFrameTime : 0.0f;
}

void EmitParticles(ParticleSystem& particles, size_t emitter, int count, const Vector3& position,
                   float speed) {
  ParticleEmitter* target = particles.GetEmitter(emitter);
  if (!target) return;
  // The direction is drawn anew for each particle, so the cloud spreads to all sides at one speed.
  for (int i = 0; i < count; ++i) target->Emit(1.0f, position, RandomUnitVector() * speed, kParticleLife);
}

void EmitBurst(ParticleSystem& particles, size_t flashEmitter, size_t sparkEmitter, const Vector3& point) {
  EmitParticles(particles, flashEmitter, kBurstFlashes, point, kBurstSpeed);
  EmitParticles(particles, sparkEmitter, kBurstSparks, point, kBurstSpeed);
}

void EmitExplosion(ParticleSystem& particles, size_t emitter, const Vector3& place, int centres, float radius,
                   int perCentre, float speed) {
  for (int i = 0; i < centres; ++i) {
    // Two statements, so the draws come in one order whatever the compiler.
    const Vector3 direction = RandomUnitVector();
    // The inner draw sets the limit for the outer one, which gathers the centres near the place.
    // With a radius of 10 and an inner draw of 4, the distance falls between 0.1 and 4.
    const float distance = RandomFloat(0.1f, RandomFloat(0.0f, radius));
    EmitParticles(particles, emitter, perCentre, place + direction * distance, speed);
  }
}

void BlastAt(const Vector3& place) {
  LogicZaxel* logic = LogicZaxel::Instance();
  // OwnsTheGame is also true without a logic instance, so the pointer needs its own test.
  if (!OwnsTheGame() || !logic || !logic->mGame) return;
  logic->mGame->Explosion(kBlastSpeed, kBlastStartRadius, kBlastEndRadius, kBlastStrength, place);
}
