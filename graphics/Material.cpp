/*
 * Fills a material from its XML file and then acquires its textures by name. Without a "material"
 * element the current values stay, and the textures are still reloaded.
 */
#include "graphics/Material.h"

#include "zaxel/StreamFields.h"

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

void Material::ReadXML(XMLReader& reader) { ReadFields(reader, *this); }
void Material::WriteXML(XMLWriter& writer) { WriteFields(writer, *this); }

void Material::ReloadTextures() {
  mDiffuseTexture.Reload();
  mNormalTexture.Reload();
  mEffectTexture.Reload();
}
