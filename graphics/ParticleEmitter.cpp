// The particle emitter's file, its particles' life (release, changers,
// motion, death) and the shared pool. Drawing is in ParticleRenderer.cpp.

#include "graphics/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "zaxel/XMLLoader.h"

namespace {

// Linked through Particle::next, the field that also links an emitter's live list, so a particle
// may be in only one of the two at a time. There is no lock, so emitters must share one thread.
Particle* gFreeList = nullptr;
size_t gFreeCount = 0;

// Fits draws of 0 to 32767; a draw of 16384 becomes about 0.5.
constexpr float kRandomScale = 1.0f / 32767.0f;

template <class T>
void ReadRange(XMLReader& reader, Range<T>& range) {
  // Without the element the range keeps the values it had, such as the defaults of its owner.
  if (!reader.BeginElement("serializable")) return;
  reader.Read("Min", range.Min);
  reader.Read("Max", range.Max);
  reader.EndElement("serializable");
}

// Low 2, high 6 and a fraction of 0.25 give 3. Equal ends give that same value but still spend a
// draw.
float Between(float low, float high) { return low + (high - low) * RandomFraction(); }

// Red, green, blue and alpha: four draws in that order.
Color Between(const Range<Color>& range) {
  float r = Between(range.Min.r, range.Max.r);
  float g = Between(range.Min.g, range.Max.g);
  float b = Between(range.Min.b, range.Max.b);
  float a = Between(range.Min.a, range.Max.a);
  return {r, g, b, a};
}

// Each axis has its own draw, so the result can lie anywhere in the box between Min and Max, not
// just on its diagonal.
Vector3 Between(const Range<Vector3>& range) {
  float x = Between(range.Min.x, range.Max.x);
  float y = Between(range.Min.y, range.Max.y);
  float z = Between(range.Min.z, range.Max.z);
  return {x, y, z};
}

// A list resized to its "size" (bounded), then its items in order.
template <class Changer>
void ReadChangers(XMLReader& reader, std::vector<Changer>& changers) {
  if (!reader.BeginElement("list")) {
    changers.clear();
    return;
  }
  // Replaces every earlier entry, so a second read leaves nothing of the first. The storage may
  // move, so Prepare must run again before the sorted pointers are used.
  changers.assign(std::min(reader.ReadAttribute("size"), ParticleEmitter::kMaxChangers), Changer());
  for (Changer& changer : changers) {
    // A missing entry still counts as a changer, with its default times of 0.
    if (!reader.BeginElement("serializable")) continue;
    changer.Read(reader);
    reader.EndElement("serializable");
  }
  reader.EndElement("list");
}

}  // namespace

float RandomFraction() { return float(Rand()) * kRandomScale; }

// ---- pool ----

Particle* ParticlePool::Take() {
  if (!gFreeList) return new Particle();
  Particle* particle = gFreeList;
  gFreeList = particle->next;
  // Only the link is reset; the other fields hold the values of the particle's last life, so the
  // caller must set them, as MakeParticle does.
  particle->next = nullptr;
  --gFreeCount;
  return particle;
}

// The particle must already be out of its live list, because its link is overwritten here.
void ParticlePool::Give(Particle* particle) {
  particle->next = gFreeList;
  gFreeList = particle;
  ++gFreeCount;
}

// Frees only the dead particles; live ones still belong to their emitters.
void ParticlePool::FreeAll() {
  while (gFreeList) {
    Particle* next = gFreeList->next;
    delete gFreeList;
    gFreeList = next;
  }
  gFreeCount = 0;
}

size_t ParticlePool::FreeCount() { return gFreeCount; }

// ---- changers ----

void ParticleChanger::Read(XMLReader& reader) {
  reader.Read("StartTime", StartTime);
  reader.Read("EndTime", EndTime);
  ReadKind(reader);
}

void ColorChanger::ReadKind(XMLReader& reader) { ReadRange(reader, RandColor); }
void SizeChanger::ReadKind(XMLReader& reader) { ReadRange(reader, RandSize); }
void VelocityChanger::ReadKind(XMLReader& reader) { ReadRange(reader, RandVec); }

void PositionChanger::ReadKind(XMLReader& reader) {
  reader.Read("Target", Target);
  reader.Read("Scale", Scale);
}

void ColorChanger::Apply(Particle& particle, ParticleEmitter&) {
  // Drawn before the time check, so both branches use the same number of random draws.
  Color target = Between(RandColor);
  float left = EndTime - particle.age;
  if (left <= 0.0f) {
    particle.color = target;
    particle.colorRate = Color(0, 0, 0, 0);
    return;
  }
  // From red 0.2 at age 1 to red 1 at EndTime 3, the rate is 0.8 / 2 = 0.4 per second. The check
  // above keeps the divisor positive.
  particle.colorRate = (target - particle.color) / left;
}

void SizeChanger::Apply(Particle& particle, ParticleEmitter&) {
  float target = Between(RandSize.Min, RandSize.Max);
  float left = EndTime - particle.age;
  if (left <= 0.0f) {
    particle.size = target;
    particle.sizeRate = 0.0f;
    return;
  }
  particle.sizeRate = (target - particle.size) / left;
}

void VelocityChanger::Apply(Particle& particle, ParticleEmitter&) {
  Vector3 target = Between(RandVec);
  float left = EndTime - particle.age;
  if (left <= 0.0f) {
    particle.velocity = target;
    particle.velocityRate = Vector3();
    return;
  }
  particle.velocityRate = (target - particle.velocity) * (1.0f / left);
}

// The particle reaches Target at EndTime.
void PositionChanger::Apply(Particle& particle, ParticleEmitter&) {
  // An acceleration left by a velocity changer would bend the path away from Target.
  particle.velocityRate = Vector3();
  float left = EndTime - particle.age;
  if (left <= 0.0f) {
    particle.position = Target;
    particle.velocity = Vector3();
    return;
  }
  // With Target 10 units away and 2 seconds left, the speed is 5 units per second.
  particle.velocity = (Target - particle.position) * (1.0f / left);
}

// ---- the emitter's file ----

void ParticleEmitter::Read(XMLReader& reader) {
  reader.Read("Relative", Relative);
  reader.Read("SpecialUpdater", SpecialUpdater);
  reader.Read("gravity", gravity);
  reader.Read("SphereVariance", SphereVariance);
  // The three ranges all sit in elements of the same name, so only the order of these calls tells
  // them apart. The same holds for the four changer lists below.
  ReadRange(reader, InitVelocity);
  reader.Read("EmitRadius", EmitRadius);
  ReadRange(reader, InitColor);
  ReadRange(reader, InitSize);
  reader.Read("maxParticles", maxParticles);
  reader.Read("numToRelease", numToRelease);
  reader.Read("releaseInterval", releaseInterval);
  reader.Read("timeToLive", timeToLive);
  ReadChangers(reader, ColorChangers);
  ReadChangers(reader, SizeChangers);
  ReadChangers(reader, VelocityChangers);
  ReadChangers(reader, PositionChangers);
  reader.Read("Texture1", Texture1);
  reader.Read("Texture2", Texture2);
  reader.Read("BlendMode", BlendMode);
}

// Must follow Read, and run again whenever a changer vector is altered, because the sorted list
// points into those vectors.
void ParticleEmitter::Prepare() {
  Texture1.Reload();
  mSortedChangers.clear();
  for (ColorChanger& changer : ColorChangers) mSortedChangers.push_back(&changer);
  for (SizeChanger& changer : SizeChangers) mSortedChangers.push_back(&changer);
  for (VelocityChanger& changer : VelocityChangers) mSortedChangers.push_back(&changer);
  for (PositionChanger& changer : PositionChangers) mSortedChangers.push_back(&changer);
  // The sort is not stable, so changers with an equal StartTime may be applied in any order among
  // themselves.
  std::sort(mSortedChangers.begin(), mSortedChangers.end(),
            [](const ParticleChanger* a, const ParticleChanger* b) {
              return a->StartTime < b->StartTime;
            });
}

// Closes the range to one colour for particles made from now on; live ones keep theirs.
void ParticleEmitter::SetColor(const Color& color) {
  InitColor.Min = color;
  InitColor.Max = color;
}

void ParticleEmitter::SetTexture(const std::string& fileName) { Texture1.Load(fileName); }

// ---- particles ----

ParticleEmitter::~ParticleEmitter() {
  // Deletes the particles instead of giving them to the pool, so an emitter destroyed after
  // FreeAll does not fill the free list again.
  while (mLive) {
    Particle* next = mLive->next;
    delete mLive;
    mLive = next;
  }
  mLiveCount = 0;
}

void ParticleEmitter::Push(Particle* particle) {
  particle->next = mLive;
  mLive = particle;
  ++mLiveCount;
}

// The index only moves forward, so a changer acts once per particle, and the sort lets the loop
// stop at the first one not yet due. With starts of 0, 0.5 and 2, a particle first checked at age
// 1 gets two changers and the index ends at 2.
void ParticleEmitter::ApplyDueChangers(Particle& particle) {
  while (particle.nextChanger < mSortedChangers.size() &&
         mSortedChangers[particle.nextChanger]->StartTime <= particle.age) {
    mSortedChangers[particle.nextChanger]->Apply(particle, *this);
    ++particle.nextChanger;
  }
}

Particle* ParticleEmitter::MakeParticle(const Vector3& position, const Vector3& velocity,
                                        float lifetime) {
  Particle* particle = ParticlePool::Take();
  particle->color = Between(InitColor);
  particle->size = Between(InitSize.Min, InitSize.Max);
  particle->position = position;
  particle->velocity = velocity;
  particle->lifetime = lifetime;
  particle->age = 0.0f;
  particle->velocityRate = Vector3();
  particle->sizeRate = 0.0f;
  particle->colorRate = Color(0, 0, 0, 0);
  particle->nextChanger = 0;
  // Comes last because changers work from the colour, size, position and age set above, and the
  // resets would wipe out their rates.
  ApplyDueChangers(*particle);
  return particle;
}

void ParticleEmitter::Emit(float amount, const Vector3& position, const Vector3& velocity,
                           float lifetime) {
  // Amounts of 0.4 add up to 0.4, 0.8 and 1.2, so the third call makes a particle and leaves 0.2.
  // One call makes at most one particle, however large the amount.
  mEmitAccumulator += amount;
  if (!(mEmitAccumulator >= 1.0f)) return;
  mEmitAccumulator -= 1.0f;
  // The unit is already spent here, so an emission blocked by a full emitter is not made up later.
  if (mLiveCount >= maxParticles) return;
  Push(MakeParticle(position, velocity, lifetime));
}

void ParticleEmitter::UpdateParticle(Particle& particle, float frameTime) {
  ApplyDueChangers(particle);
  // Velocity is advanced before position, so the particle moves with this frame's new velocity.
  particle.velocity += particle.velocityRate * frameTime;
  particle.size += particle.sizeRate * frameTime;
  particle.color += particle.colorRate * frameTime;
  particle.position += particle.velocity * frameTime;
}

void ParticleEmitter::Update(float frameTime, const Vector3& origin) {
  // The link is the pointer that leads to the current particle, either mLive or the previous
  // particle's next. A dead particle is cut out by rewriting it, with no special case for the
  // head, and the link then stays where it is.
  for (Particle** link = &mLive; *link;) {
    Particle* particle = *link;
    particle->age += frameTime;
    if (particle->age > particle->lifetime) {
      *link = particle->next;
      ParticlePool::Give(particle);
      --mLiveCount;
      continue;
    }
    UpdateParticle(*particle, frameTime);
    link = &particle->next;
  }
  // Releasing after the loop means that new particles neither age nor move until the next update.
  mReleaseAccumulator += frameTime * releaseInterval;
  Release(origin);
}

// Each whole unit of the accumulator is one particle, made while there is
// room; the units are spent either way.
void ParticleEmitter::Release(const Vector3& origin) {
  float whole = std::floor(mReleaseAccumulator);
  // Subtracting infinity from itself would leave NaN in the accumulator and end all later
  // releases, so it starts again from zero.
  if (!std::isfinite(whole)) {
    mReleaseAccumulator = 0.0f;
    return;
  }
  if (whole < 1.0f) return;
  // An accumulator of 2.7 spends 2 and carries 0.7 into the next update.
  mReleaseAccumulator -= whole;
  // maxParticles is public and may drop below the live count, where a plain unsigned subtraction
  // would wrap to a huge number.
  uint32_t room = maxParticles > mLiveCount ? maxParticles - mLiveCount : 0;
  // Capped before the conversion, since a value too large for uint32_t has no defined result.
  double wanted = std::min(double(whole), double(kMaxReleasePerUpdate));
  uint32_t count = std::min(room, uint32_t(wanted));
  for (uint32_t i = 0; i < count; ++i) Push(MakeParticle(origin, Vector3(), timeToLive));
}
