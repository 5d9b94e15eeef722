/*
 * Keeps a Direct3D light as a component, streams it and joins it to the scene lighting. One field
 * list serves XML and binary, reading and writing, with the overloads in namespace d3d9 converting
 * vectors and colours on the way. SetOwner must run after the fields are read, because it derives
 * the type from the streamed LightType and registers the light. The destructor undoes that
 * registration.
 */
#include "graphics/Light.h"

#include "graphics/GraphicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"
#include "zaxel/XMLLoader.h"

using namespace d3d9;

namespace {

constexpr uint32_t kVersion = 0;

}  // namespace

// The light's direction and colours stream as the engine's own vector and
// colour values (the same bytes in the binary form). Found by
// argument-dependent lookup from the field list.
namespace d3d9 {

static Vector3 ToVector(const D3DVECTOR& v) { return {v.x, v.y, v.z}; }
static Color ToColor(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }

template <class Writer>
static void WriteValue(Writer& writer, const char* name, const D3DVECTOR& value) {
  ::WriteValue(writer, name, ToVector(value));
}

template <class Writer>
static void WriteValue(Writer& writer, const char* name, const D3DCOLORVALUE& value) {
  ::WriteValue(writer, name, ToColor(value));
}

template <class Reader>
static void ReadValue(Reader& reader, const char* name, D3DVECTOR& value) {
  // The local starts as the current value, so a read that leaves it untouched leaves the light's
  // field as it was.
  Vector3 vector = ToVector(value);
  ::ReadValue(reader, name, vector);
  value = {vector.x, vector.y, vector.z};
}

template <class Reader>
static void ReadValue(Reader& reader, const char* name, D3DCOLORVALUE& value) {
  Color color = ToColor(value);
  ::ReadValue(reader, name, color);
  value = {color.r, color.g, color.b, color.a};
}

}  // namespace d3d9

// Value-initialisation zeroes what is not set below, such as the attenuations and the spot angles.
// Type also stays zero until SetOwner chooses one.
Light::Light() : mLight{} {
  mLight.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  mLight.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
  mLight.Ambient = {0.2f, 0.2f, 0.2f, 0.0f};
  mLight.Direction = {0.0f, 1.0f, 0.0f};
  mLight.Range = 1000.0f;
}

Light::~Light() {
  // Only a light that joined has to leave, and the graphics module may already be gone by then.
  if (!mRegistered) return;
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) {
    graphics->GetSceneLighting().RemoveLight(this);
  }
}

template <class A>
void Light::Fields(A& a) {
  // Type and Position are not streamed, since SetOwner works them out again. The order of these
  // calls is the order of the binary data, so moving a line changes the format.
  a("LightType", LightType);
  a("Active", Active);
  a("Attenuation0", mLight.Attenuation0);
  a("Attenuation1", mLight.Attenuation1);
  a("Attenuation2", mLight.Attenuation2);
  a("Falloff", mLight.Falloff);
  a("Range", mLight.Range);
  a("Theta", mLight.Theta);
  a("Phi", mLight.Phi);
  a("Direction", mLight.Direction);
  a("Diffuse", mLight.Diffuse);
  a("Ambient", mLight.Ambient);
  a("Specular", mLight.Specular);
}

void Light::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void Light::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void Light::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void Light::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void Light::SetOwner(Cog* owner) {
  mOwner = owner;
  mLight.Type = LightType == "Point" ? D3DLIGHT_POINT : D3DLIGHT_DIRECTIONAL;
  // GetPosition reads through mOwner, which is why the owner is stored first. Without a positional
  // owner it returns the stored Position, and the assignment changes nothing.
  Vector3 position = GetPosition();
  mLight.Position = {position.x, position.y, position.z};
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  // The flag keeps a second SetOwner from adding the light twice. It stays false without a
  // graphics module, so a later call can still join.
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
