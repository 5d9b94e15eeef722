#pragma once
// A material: three textures, three colours, a specular power and a free
// parameter vector, read from a Materials/*.xml file and shared through the
// graphics module's material manager.

#include <string>

#include "graphics/Texture.h"
#include "zaxel/Color.h"
#include "zaxel/XMLLoader.h"
#include "zaxel/ZaxelMath.h"

class Material : public Asset, public Serializable {
 public:
  Material() = default;

  // Reads the file's "material" element, then acquires the named textures
  // (an empty name leaves its texture empty).
  void Load(std::string fileName) override;
  void ReadXML(XMLReader& reader) override;
  void WriteXML(XMLWriter& writer) override;
  // The material's values, in stream order (zaxel/StreamFields.h); also
  // the binary form of the materials that components carry.
  template <class A>
  void Fields(A& a) {
    a("Diffuse", mDiffuseTexture);
    a("Normal", mNormalTexture);
    a("Effect", mEffectTexture);
    a("AmbientColor", mAmbient);
    a("DiffuseColor", mDiffuse);
    a("SpecularColor", mSpecular);
    a("Power", mPower);
    a("Params", mParams);
  }
  // Acquires the three textures by their names, in the order diffuse,
  // normal, effect.
  void ReloadTextures();

  TextureRef mDiffuseTexture;
  TextureRef mNormalTexture;
  TextureRef mEffectTexture;
  Color mAmbient{1.0f, 1.0f, 1.0f, 1.0f};
  Color mDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
  Color mSpecular{1.0f, 1.0f, 1.0f, 1.0f};
  float mPower = 0.0f;
  Vector3 mParams;
};
