#pragma once
// Small steps the unit cogs of a match share.

#include <cstddef>
#include <cstdint>
#include <string>

#include "zaxel/Color.h"

class BoundingVolume;
class Model;
class ParticleSystem;
class QuadTreeComp;
struct Vector3;

// The bounding volume and the quad-tree entry take the radius of the
// model's mesh (the volume keeps its own when the model has none).
void FitBoundsToModel(Model& model, BoundingVolume& bounds, QuadTreeComp& entry);
// The model's animation once, from its start; nothing when the model has no
// such animation.
void PlayAnimationOnce(Model& model, int32_t index);
// A single-player game or the server of a network game: the machine that
// decides.
bool OwnsTheGame();
float LogicFrameTime();

// Particles of the emitter at the position, each flying off in a direction
// of its own at the speed; nothing when the system has no such emitter.
void EmitParticles(ParticleSystem& particles, size_t emitter, int count, const Vector3& position,
                   float speed);
// The burst where a boid dies or a resource is consumed: a flash and
// sparks at the point.
void EmitBurst(ParticleSystem& particles, size_t flashEmitter, size_t sparkEmitter, const Vector3& point);
// One cloud of a unit's explosion: that many centres round the place, each
// at a random distance within the radius (its direction drawn before its
// distance), each with perCentre particles of the emitter.
void EmitExplosion(ParticleSystem& particles, size_t emitter, const Vector3& place, int centres, float radius,
                   int perCentre, float speed);
// The blast where a queen or a base died: it pushes what stands near and
// scorches the ground. Only the machine that decides makes it; the others
// learn of it from the game.
void BlastAt(const Vector3& place);

// The highlights of a selected unit.
inline constexpr Color kFriendHighlight{0.0f, 1.0f, 0.0f, 0.6f};
inline constexpr Color kEnemyHighlight{1.0f, 0.0f, 0.0f, 0.6f};
