#include "graphics/BoidRender.h"

#include "ai/FlockController.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/ParticleSystem.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"

namespace {

constexpr uint32_t kVersion = 0;
// A living boid emits up to 60 trail particles a second, one a frame.
constexpr float kTrailRate = 60.0f;
constexpr float kTrailBehind = 0.1f;
constexpr float kTrailLifetime = 0.3f;
constexpr float kDeadLifetime = 1.0f;
const Vector3 kDeadRise(0.0f, 10.0f, 0.0f);

void WriteColor(BinaryStream& stream, const Color& color) {
  stream.Write(color.r);
  stream.Write(color.g);
  stream.Write(color.b);
  stream.Write(color.a);
}

void ReadColor(BinaryStream& stream, Color& color) {
  stream.Read(color.r);
  stream.Read(color.g);
  stream.Read(color.b);
  stream.Read(color.a);
}

void ReadTextureName(BinaryStream& stream, TextureRef& texture) {
  std::string name = texture.GetFileName();
  stream.ReadString(name);
  texture.SetFileName(name);
}

float FrameSeconds() {
  CoreEngine* core = CoreEngine::Instance();
  return core ? float(core->GetFrameTimer().GetFrameTime()) : 0.0f;
}

}  // namespace

void BoidRender::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, kVersion);
  writer.Write("ModelFileName", ModelFileName);
  writer.BeginElement("material");
  writer.WriteAttribute("name", "Material");
  mMaterial.WriteXML(writer);
  writer.EndElement("material");
}

void BoidRender::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("ModelFileName", ModelFileName);
  if (reader.BeginElement("material")) {
    mMaterial.ReadXML(reader);
    reader.EndElement("material");
  }
}

void BoidRender::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, kVersion);
  stream.WriteString(ModelFileName);
  stream.WriteString(mMaterial.mDiffuseTexture.GetFileName());
  stream.WriteString(mMaterial.mNormalTexture.GetFileName());
  stream.WriteString(mMaterial.mEffectTexture.GetFileName());
  WriteColor(stream, mMaterial.mAmbient);
  WriteColor(stream, mMaterial.mDiffuse);
  WriteColor(stream, mMaterial.mSpecular);
  stream.Write(mMaterial.mPower);
  stream.Write(mMaterial.mParams.x);
  stream.Write(mMaterial.mParams.y);
  stream.Write(mMaterial.mParams.z);
}

void BoidRender::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.ReadString(ModelFileName);
  ReadTextureName(stream, mMaterial.mDiffuseTexture);
  ReadTextureName(stream, mMaterial.mNormalTexture);
  ReadTextureName(stream, mMaterial.mEffectTexture);
  ReadColor(stream, mMaterial.mAmbient);
  ReadColor(stream, mMaterial.mDiffuse);
  ReadColor(stream, mMaterial.mSpecular);
  stream.Read(mMaterial.mPower);
  stream.Read(mMaterial.mParams.x);
  stream.Read(mMaterial.mParams.y);
  stream.Read(mMaterial.mParams.z);
}

void BoidRender::SetOwner(Cog* owner) {
  mOwner = owner;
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
        boid->emitTimer += t * kTrailRate;
        if (boid->emitTimer < 1.0f) continue;
        boid->emitTimer -= 1.0f;
        trail->Emit(1.0f, boid->position - boid->heading * kTrailBehind, Vector3(), kTrailLifetime);
      }
    }
  }
  if (ParticleEmitter* dead = particles->GetEmitter(kDeadEmitter)) {
    for (Boid* boid : mFlock->GetDeadBoids()) {
      boid->emitTimer += 1.0f;
      if (boid->emitTimer < 1.0f) continue;
      boid->emitTimer -= 1.0f;
      dead->Emit(1.0f, boid->position + RandomUnitVector() / 2.0f, kDeadRise, kDeadLifetime);
    }
  }
}
