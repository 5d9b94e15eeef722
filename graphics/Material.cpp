#include "graphics/Material.h"

void Material::Load(std::string fileName) {
  XMLReader reader;
  reader.Open(fileName);
  if (reader.BeginElement("material")) {
    ReadXML(reader);
    reader.EndElement("material");
  }
  reader.Close();
  ReloadTextures();
}

void Material::ReadXML(XMLReader& reader) {
  reader.Read("Diffuse", mDiffuseTexture);
  reader.Read("Normal", mNormalTexture);
  reader.Read("Effect", mEffectTexture);
  reader.Read("AmbientColor", mAmbient);
  reader.Read("DiffuseColor", mDiffuse);
  reader.Read("SpecularColor", mSpecular);
  reader.Read("Power", mPower);
  reader.Read("Params", mParams);
}

void Material::WriteXML(XMLWriter& writer) {
  writer.Write("Diffuse", mDiffuseTexture);
  writer.Write("Normal", mNormalTexture);
  writer.Write("Effect", mEffectTexture);
  writer.Write("AmbientColor", mAmbient);
  writer.Write("DiffuseColor", mDiffuse);
  writer.Write("SpecularColor", mSpecular);
  writer.Write("Power", mPower);
  writer.Write("Params", mParams);
}

void Material::ReloadTextures() {
  mDiffuseTexture.Reload();
  mNormalTexture.Reload();
  mEffectTexture.Reload();
}
