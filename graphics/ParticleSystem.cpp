/*
 * Gives a cog one ParticleEmitter for each particle file it lists, and updates and draws them
 * together. SetOwner starts it: the system registers with the cog's BasicGraphicInfo, then loads
 * and prepares its emitters. The file names must therefore be in place before SetOwner is called.
 * Each Update passes the owner's current position to the emitters as the point of release.
 */
#include "graphics/ParticleSystem.h"

#include "graphics/BasicGraphicInfo.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

namespace {

constexpr uint32_t kVersion = 0;

}  // namespace

template <class A>
void ParticleSystem::Fields(A& a) {
  a("ParticlesSystemFiles", ParticlesSystemFiles);
}

void ParticleSystem::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void ParticleSystem::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void ParticleSystem::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void ParticleSystem::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void ParticleSystem::SetOwner(Cog* owner) {
  mOwner = owner;
  Init();
}

// Without a Basic Graphic Info nothing updates or draws the system.
void ParticleSystem::Init() {
  Component* info = mOwner ? mOwner->GetComponent(BasicGraphicInfo::kCompID) : nullptr;
  if (auto* graphicInfo = dynamic_cast<BasicGraphicInfo*>(info))
    graphicInfo->SetParticleSystem(this);
  LoadEmitters();
  PrepareEmitters();
}

void ParticleSystem::LoadEmitters() {
  size_t count = ParticlesSystemFiles.size();
  // Emitters beyond the number of files are destroyed; the others are reused, and a file without
  // the expected element leaves its emitter's values as they were.
  mEmitters.resize(count);
  XMLReader reader;
  for (size_t i = 0; i < count; ++i) {
    if (!mEmitters[i]) mEmitters[i] = std::make_unique<ParticleEmitter>();
    reader.Open(ParticlesSystemFiles[i]);
    if (reader.BeginElement("serializable")) {
      mEmitters[i]->Read(reader);
      reader.EndElement("serializable");
    }
    reader.Close();
  }
}

void ParticleSystem::PrepareEmitters() {
  // Runs after loading, because Prepare keeps pointers into the changer lists that Read fills.
  for (auto& emitter : mEmitters) emitter->Prepare();
}

ParticleEmitter* ParticleSystem::GetEmitter(size_t index) const {
  return index < mEmitters.size() ? mEmitters[index].get() : nullptr;
}

void ParticleSystem::Update(float frameTime) {
  PositionalCog* positional = mOwner ? mOwner->GetPositional() : nullptr;
  Vector3 origin = positional ? positional->Position : Vector3();
  for (auto& emitter : mEmitters) emitter->Update(frameTime, origin);
}

void ParticleSystem::Render(d3d9::IDirect3DDevice9* device) {
  d3dx9::D3DXMATRIX identity;
  d3dx9::D3DXMatrixIdentity(&identity);
  // Live particles hold world positions, so a moving owner shifts only where new ones appear.
  device->SetTransform(d3d9::D3DTS_WORLD, &identity);
  for (auto& emitter : mEmitters) emitter->Render(device);
}
