#pragma once
// The Basic Graphic Info component ("Basic Graphic Info", CompID 128): a
// cog's link to the scene. It holds the cog's graphic parts, decides each
// frame whether the cog is in view of the culling camera and hands the
// visible parts to the passes, and answers the pick test.

#include <vector>

#include "zaxel/Component.h"

class BoidRender;
class GraphicsScene;
class ParticleSystem;
class Renderable;

// An object with a per-frame update owned by a Basic Graphic Info (the
// bone animator).
class GraphicExtra {
 public:
  virtual ~GraphicExtra() = default;
  virtual void Init(Cog* cog) {}
  virtual void Update(float frameTime) {}
  virtual void SetMode(int32_t mode) {}
};

class BasicGraphicInfo : public Component {
 public:
  static constexpr uint32_t kCompID = 128;
  // The pick sphere's radius, whatever VisibleRadius says.
  static constexpr float kPickRadius = 5.0f;

  BasicGraphicInfo() = default;
  // Deletes the extras and leaves the scene.
  ~BasicGraphicInfo() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Joins the scene's list of graphic infos.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Basic Graphic Info"; }

  void Show() { Visible = true; }
  void Hide() { Visible = false; }
  void SetModel(Renderable* model) { mModel = model; }
  void SetBoidRender(BoidRender* boids) { mBoids = boids; }
  void SetParticleSystem(ParticleSystem* particles) { mParticles = particles; }
  // Takes ownership.
  void AddRenderable(GraphicExtra* extra) { mExtras.push_back(extra); }

  // Visibility against the culling camera; queues and lists what is in
  // view; updates the particle system and the extras.
  void Update(float frameTime, GraphicsScene& scene);
  // Whether the line through the ray meets the pick sphere round the owner.
  bool IntersectRay(float ox, float oy, float oz, float dx, float dy, float dz) const;

  Renderable* GetModel() const { return mModel; }

  float VisibleRadius = 50.0f;
  bool InView = false;
  bool Visible = true;

 private:
  Vector3 OwnerPosition() const;

  Renderable* mModel = nullptr;
  BoidRender* mBoids = nullptr;
  ParticleSystem* mParticles = nullptr;
  std::vector<GraphicExtra*> mExtras;
  bool mRegistered = false;
};
