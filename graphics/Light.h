#pragma once
// The Light component ("Light", CompID 10): a light source in the layout of
// a Direct3D light, kept and saved with its cog. The first light registered
// with the scene lighting gives the scene its light position.

#include <string>

#include "platform/d3d9/D3D9Types.h"
#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class Light : public Component {
 public:
  static constexpr uint32_t kCompID = 10;

  Light();
  // Leaves the scene lighting.
  ~Light() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Type from LightType, Position from the owner, then joins the scene.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Light"; }

  // Where the owner is now (not the stored Position).
  Vector3 GetPosition() const;

  bool Active = true;
  std::string LightType = "Point";  // exactly "Point": a point light; else directional
  d3d9::D3DLIGHT9 mLight;

 private:
  bool mRegistered = false;
};
