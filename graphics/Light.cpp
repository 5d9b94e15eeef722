#include "graphics/Light.h"

#include "graphics/GraphicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/XMLLoader.h"

using namespace d3d9;

namespace {

constexpr uint32_t kVersion = 0;

Color ToColor(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }
D3DCOLORVALUE FromColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }

void WriteColorValue(XMLWriter& writer, const char* name, const D3DCOLORVALUE& value) {
  writer.Write(name, ToColor(value));
}

void ReadColorValue(XMLReader& reader, const char* name, D3DCOLORVALUE& value) {
  Color color = ToColor(value);
  reader.Read(name, color);
  value = FromColor(color);
}

}  // namespace

Light::Light() : mLight{} {
  mLight.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  mLight.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
  mLight.Ambient = {0.2f, 0.2f, 0.2f, 0.0f};
  mLight.Direction = {0.0f, 1.0f, 0.0f};
  mLight.Range = 1000.0f;
}

Light::~Light() {
  if (!mRegistered) return;
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) {
    graphics->GetSceneLighting().RemoveLight(this);
  }
}

void Light::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, kVersion);
  writer.Write("LightType", LightType);
  writer.Write("Active", Active);
  writer.Write("Attenuation0", mLight.Attenuation0);
  writer.Write("Attenuation1", mLight.Attenuation1);
  writer.Write("Attenuation2", mLight.Attenuation2);
  writer.Write("Falloff", mLight.Falloff);
  writer.Write("Range", mLight.Range);
  writer.Write("Theta", mLight.Theta);
  writer.Write("Phi", mLight.Phi);
  writer.Write("Direction", Vector3(mLight.Direction.x, mLight.Direction.y, mLight.Direction.z));
  WriteColorValue(writer, "Diffuse", mLight.Diffuse);
  WriteColorValue(writer, "Ambient", mLight.Ambient);
  WriteColorValue(writer, "Specular", mLight.Specular);
}

void Light::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("LightType", LightType);
  reader.Read("Active", Active);
  reader.Read("Attenuation0", mLight.Attenuation0);
  reader.Read("Attenuation1", mLight.Attenuation1);
  reader.Read("Attenuation2", mLight.Attenuation2);
  reader.Read("Falloff", mLight.Falloff);
  reader.Read("Range", mLight.Range);
  reader.Read("Theta", mLight.Theta);
  reader.Read("Phi", mLight.Phi);
  Vector3 direction(mLight.Direction.x, mLight.Direction.y, mLight.Direction.z);
  reader.Read("Direction", direction);
  mLight.Direction = {direction.x, direction.y, direction.z};
  ReadColorValue(reader, "Diffuse", mLight.Diffuse);
  ReadColorValue(reader, "Ambient", mLight.Ambient);
  ReadColorValue(reader, "Specular", mLight.Specular);
}

void Light::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, kVersion);
  stream.WriteString(LightType);
  stream.Write(static_cast<uint8_t>(Active ? 1 : 0));
  for (float value : {mLight.Attenuation0, mLight.Attenuation1, mLight.Attenuation2,
                      mLight.Falloff, mLight.Range, mLight.Theta, mLight.Phi}) {
    stream.Write(value);
  }
  stream.Write(mLight.Direction);
  stream.Write(mLight.Diffuse);
  stream.Write(mLight.Ambient);
  stream.Write(mLight.Specular);
}

void Light::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.ReadString(LightType);
  uint8_t active = Active ? 1 : 0;
  stream.Read(active);
  Active = active != 0;
  for (float* value : {&mLight.Attenuation0, &mLight.Attenuation1, &mLight.Attenuation2,
                       &mLight.Falloff, &mLight.Range, &mLight.Theta, &mLight.Phi}) {
    stream.Read(*value);
  }
  stream.Read(mLight.Direction);
  stream.Read(mLight.Diffuse);
  stream.Read(mLight.Ambient);
  stream.Read(mLight.Specular);
}

void Light::SetOwner(Cog* owner) {
  mOwner = owner;
  mLight.Type = LightType == "Point" ? D3DLIGHT_POINT : D3DLIGHT_DIRECTIONAL;
  Vector3 position = GetPosition();
  mLight.Position = {position.x, position.y, position.z};
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (graphics && !mRegistered) {
    graphics->GetSceneLighting().AddLight(this);
    mRegistered = true;
  }
}

Vector3 Light::GetPosition() const {
  PositionalCog* positional = mOwner ? mOwner->GetPositional() : nullptr;
  if (positional) return positional->Position;
  return Vector3(mLight.Position.x, mLight.Position.y, mLight.Position.z);
}
