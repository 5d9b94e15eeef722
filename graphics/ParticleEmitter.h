#pragma once
// One particle emitter, read from a particle file: the colour and size
// ranges of new particles, a cap on their number, a texture, a blend mode
// and timed changers that steer each particle's colour, size and motion.
// Particles come from one pool shared by every emitter and are drawn as
// point sprites from the shared ring of vertices (ParticleRenderer).

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Texture.h"
#include "platform/d3d9/D3D9.h"
#include "zaxel/Color.h"
#include "zaxel/ZaxelMath.h"

class XMLReader;

struct Particle {
  Vector3 position;
  Vector3 velocity;  // units per second
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float size = 0.0f;
  Vector3 velocityRate;  // per second
  Color colorRate{1.0f, 1.0f, 1.0f, 1.0f};
  float sizeRate = 0.0f;
  // The first of the emitter's sorted changers not yet applied.
  uint32_t nextChanger = 0;
  float age = 0.0f;
  float lifetime = 0.0f;
  Particle* next = nullptr;
};

// The dead particles of every emitter, kept for reuse until the graphics
// module shuts down.
class ParticlePool {
 public:
  // The head of the free list, or a new particle.
  static Particle* Take();
  static void Give(Particle* particle);
  static void FreeAll();
  static size_t FreeCount();
};

template <class T>
struct Range {
  T Min;
  T Max;
};

// u in 0..1 from a fresh draw of the engine's generator.
float RandomFraction();

class ParticleEmitter;

class ParticleChanger {
 public:
  virtual ~ParticleChanger() = default;
  // Sets a rate that reaches a target at EndTime; with no time left
  // (EndTime at or before the particle's age) the target is set at once.
  virtual void Apply(Particle& particle, ParticleEmitter& emitter) = 0;
  virtual void ReadKind(XMLReader& reader) = 0;
  void Read(XMLReader& reader);

  float StartTime = 0.0f;
  float EndTime = 0.0f;
};

class ColorChanger : public ParticleChanger {
 public:
  void Apply(Particle& particle, ParticleEmitter& emitter) override;
  void ReadKind(XMLReader& reader) override;
  Range<Color> RandColor{{1, 1, 1, 1}, {1, 1, 1, 1}};
};

class SizeChanger : public ParticleChanger {
 public:
  void Apply(Particle& particle, ParticleEmitter& emitter) override;
  void ReadKind(XMLReader& reader) override;
  Range<float> RandSize{0.0f, 0.0f};
};

class VelocityChanger : public ParticleChanger {
 public:
  void Apply(Particle& particle, ParticleEmitter& emitter) override;
  void ReadKind(XMLReader& reader) override;
  Range<Vector3> RandVec;
};

class PositionChanger : public ParticleChanger {
 public:
  void Apply(Particle& particle, ParticleEmitter& emitter) override;
  void ReadKind(XMLReader& reader) override;
  Vector3 Target;
  float Scale = 0.0f;  // read and kept
};

class ParticleEmitter {
 public:
  static constexpr uint32_t kBatchSize = 512;
  // The most changers of one kind a file may list.
  static constexpr uint32_t kMaxChangers = 256;
  // The most particles one update releases, however large the interval.
  static constexpr uint32_t kMaxReleasePerUpdate = 4096;

  ParticleEmitter() = default;
  // Frees the live particles.
  ~ParticleEmitter();
  ParticleEmitter(const ParticleEmitter&) = delete;
  ParticleEmitter& operator=(const ParticleEmitter&) = delete;

  // The 19 values of a particle file, inside its "serializable".
  void Read(XMLReader& reader);
  // Texture1 from its name and the changers sorted by StartTime.
  void Prepare();

  // Ages, kills and moves the live particles, then releases new ones at
  // the origin at releaseInterval per second.
  void Update(float frameTime, const Vector3& origin);
  void Render(d3d9::IDirect3DDevice9* device);
  // Adds the amount; at 1.0 one particle is made (room permitting) and
  // one unit is spent.
  void Emit(float amount, const Vector3& position, const Vector3& velocity, float lifetime);
  void SetColor(const Color& color);
  void SetTexture(const std::string& fileName);

  uint32_t GetLiveCount() const { return mLiveCount; }
  const Particle* GetLive() const { return mLive; }
  float GetEmitAccumulator() const { return mEmitAccumulator; }
  float GetReleaseAccumulator() const { return mReleaseAccumulator; }
  const std::vector<ParticleChanger*>& GetSortedChangers() const { return mSortedChangers; }

  // The point lists of the last Render: first vertex and count.
  struct Batch {
    uint32_t offset;
    uint32_t count;
  };
  const std::vector<Batch>& GetLastBatches() const { return mLastBatches; }

  TextureRef Texture1;
  TextureRef Texture2;  // read and kept
  std::vector<ColorChanger> ColorChangers;
  std::vector<SizeChanger> SizeChangers;
  std::vector<VelocityChanger> VelocityChangers;
  std::vector<PositionChanger> PositionChangers;
  // Read and kept; nothing uses them.
  Vector3 gravity, SphereVariance, EmitRadius;
  Range<Vector3> InitVelocity;
  bool Relative = false;
  int32_t SpecialUpdater = 0;
  uint32_t numToRelease = 1;
  float timeToLive = 1.0f;
  // The colour and size ranges of new particles; Min is also the size
  // every particle is drawn with.
  Range<Color> InitColor{{1, 1, 1, 1}, {1, 1, 1, 1}};
  Range<float> InitSize{0.0f, 0.0f};
  uint32_t maxParticles = 1;
  // Particles per second the update releases.
  float releaseInterval = 1.0f;
  // "Alpha": alpha blending; anything else: additive.
  std::string BlendMode;

 private:
  // A particle from the pool, fully set: a random colour and size of the
  // ranges, the motion given, no rates, the changers due at age 0 applied.
  Particle* MakeParticle(const Vector3& position, const Vector3& velocity, float lifetime);
  void ApplyDueChangers(Particle& particle);
  void UpdateParticle(Particle& particle, float frameTime);
  void Release(const Vector3& origin);
  void Push(Particle* particle);

  float mEmitAccumulator = 0.0f;
  uint32_t mVertexOffset = 0;
  Particle* mLive = nullptr;
  uint32_t mLiveCount = 0;
  std::vector<ParticleChanger*> mSortedChangers;
  float mReleaseAccumulator = 0.0f;
  std::vector<Batch> mLastBatches;
};
