#include "graphics/GraphicsCogs.h"

#include "zaxel/BinaryStream.h"

static CogTypeRegistrar<LightCog> sLightCog("LightCog");
static CogTypeRegistrar<ModelCog> sModelCog("ModelCog");
static CogTypeRegistrar<SkinCog> sSkinCog("SkinCog");

// ---- LightCog ----

void LightCog::Register(CogClass& type) { type.AddComponent<&LightCog::mLight>(Light::kCompID); }

void LightCog::WriteXML(XMLWriter& writer) {
  PositionalCog::WriteXML(writer);
  writer.Write("light", mLight);
}

void LightCog::ReadXML(XMLReader& reader) {
  PositionalCog::ReadXML(reader);
  reader.Read("light", mLight);
}

void LightCog::WriteBinary(BinaryStream& stream) {
  PositionalCog::WriteBinary(stream);
  mLight.WriteBinary(stream);
}

void LightCog::ReadBinary(BinaryStream& stream) {
  PositionalCog::ReadBinary(stream);
  mLight.ReadBinary(stream);
}

// ---- ModelCog ----

void ModelCog::Register(CogClass& type) {
  type.AddComponent<&ModelCog::mModel>(Model::kCompID);
  type.AddComponent<&ModelCog::mInfo>(BasicGraphicInfo::kCompID);
  type.AddComponent<&ModelCog::mPath>(PathController::kCompID);
}

void ModelCog::WriteXML(XMLWriter& writer) {
  PositionalCog::WriteXML(writer);
  writer.Write("model", mModel);
  writer.Write("Path", mPath);
}

void ModelCog::ReadXML(XMLReader& reader) {
  PositionalCog::ReadXML(reader);
  reader.Read("model", mModel);
  reader.Read("Path", mPath);
}

void ModelCog::WriteBinary(BinaryStream& stream) {
  PositionalCog::WriteBinary(stream);
  mModel.WriteBinary(stream);
  mPath.WriteBinary(stream);
}

void ModelCog::ReadBinary(BinaryStream& stream) {
  PositionalCog::ReadBinary(stream);
  mModel.ReadBinary(stream);
  mPath.ReadBinary(stream);
}

// ---- SkinCog ----

void SkinCog::Register(CogClass& type) {
  type.AddComponent<&SkinCog::mModel>(SkinModel::kCompID);
  type.AddComponent<&SkinCog::mInfo>(BasicGraphicInfo::kCompID);
}

void SkinCog::WriteXML(XMLWriter& writer) {
  PositionalCog::WriteXML(writer);
  writer.Write("model", mModel);
}

void SkinCog::ReadXML(XMLReader& reader) {
  PositionalCog::ReadXML(reader);
  reader.Read("model", mModel);
}

void SkinCog::WriteBinary(BinaryStream& stream) {
  PositionalCog::WriteBinary(stream);
  mModel.WriteBinary(stream);
}

void SkinCog::ReadBinary(BinaryStream& stream) {
  PositionalCog::ReadBinary(stream);
  mModel.ReadBinary(stream);
}
