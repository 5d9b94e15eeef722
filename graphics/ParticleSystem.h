#pragma once
// The Particle System component ("Particle System", CompID 3): the
// emitters named by its particle files, updated and drawn through its
// owner's Basic Graphic Info; and the shared point-sprite renderer of all
// particle systems (one dynamic ring of 2048 vertices, written in batches).

#include <memory>
#include <string>
#include <vector>

#include "graphics/ParticleEmitter.h"
#include "platform/d3d9/D3D9.h"
#include "zaxel/Component.h"

class ParticleSystem : public Component {
 public:
  static constexpr uint32_t kCompID = 3;

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  // The file names only; the emitters load when the owner is set.
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Stores the owner, then Init.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Particle System"; }

  // Hands itself to the owner's Basic Graphic Info and loads and prepares
  // the emitters.
  void Init();
  // One emitter per file, in file order; a missing or broken file is fatal.
  void LoadEmitters();
  void PrepareEmitters();

  // Called by the owner's Basic Graphic Info once per frame.
  void Update(float frameTime);
  // Called by the scene between BeginStates and EndStates.
  void Render(d3d9::IDirect3DDevice9* device);

  size_t GetEmitterCount() const { return mEmitters.size(); }
  // Null past the end.
  ParticleEmitter* GetEmitter(size_t index) const;

  std::vector<std::string> ParticlesSystemFiles;

 private:
  std::vector<std::unique_ptr<ParticleEmitter>> mEmitters;
};

class ParticleRenderer {
 public:
  static constexpr uint32_t kRingVertices = 2048;
  static constexpr uint32_t kFVF = d3d9::D3DFVF_XYZ | d3d9::D3DFVF_PSIZE | d3d9::D3DFVF_DIFFUSE;

  struct Vertex {
    float x, y, z;
    float size;
    uint32_t color;
  };
  static_assert(sizeof(Vertex) == 20);

  // The shared vertex buffer and the largest point size; at device-object
  // creation.
  static void CreateBuffer(d3d9::IDirect3DDevice9* device);
  // Frees the pool and the buffer; at graphics shutdown.
  static void Release();
  static void BeginStates(d3d9::IDirect3DDevice9* device);
  static void EndStates(d3d9::IDirect3DDevice9* device);
  // Null when it could not be made.
  static d3d9::IDirect3DVertexBuffer9* GetBuffer();
};
