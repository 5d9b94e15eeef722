#pragma once
// The BoidRender component ("BoidRender", CompID 32): the boids of its
// owner's flock as particles of the owner's Particle System. Every living
// boid leaves a trail on the second emitter, every boid of the dead-boid
// list sends up one particle per frame on the first. The model file name
// and the material are kept and streamed; the drawing does not use them.

#include <string>

#include "graphics/Material.h"
#include "platform/d3d9/D3D9.h"
#include "zaxel/Component.h"

class FlockController;

class BoidRender : public Component {
 public:
  static constexpr uint32_t kCompID = 32;
  static constexpr size_t kDeadEmitter = 0;
  static constexpr size_t kTrailEmitter = 1;

  BoidRender() = default;
  BoidRender(const BoidRender&) = delete;
  BoidRender& operator=(const BoidRender&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Becomes the boid renderer of the owner's Basic Graphic Info and keeps
  // the owner's Flock Controller.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "BoidRender"; }

  // Emits this frame's particles; the device is not used. Without a flock
  // or the emitters it needs, that part is skipped.
  void Render(d3d9::IDirect3DDevice9* device);

  std::string ModelFileName = "Models/Nanite.ZMF";
  Material mMaterial;

 private:
  FlockController* mFlock = nullptr;
};
