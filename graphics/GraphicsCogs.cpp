/*
 * Ties the graphics components of three cog types to the component system and to streaming.
 * Register lists the members that are components, and Fields lists the members that are saved; the
 * two lists differ where a component is not stored. The four stream methods of a type run the same
 * Fields, so XML and binary, reading and writing, share one order.
 */
#include "graphics/GraphicsCogs.h"

#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<LightCog> sLightCog("LightCog");
static CogTypeRegistrar<ModelCog> sModelCog("ModelCog");
static CogTypeRegistrar<SkinCog> sSkinCog("SkinCog");

// ---- LightCog ----

void LightCog::Register(CogClass& type) { type.AddComponent<&LightCog::mLight>(Light::kCompID); }

template <class A>
void LightCog::Fields(A& a) {
  a("light", mLight);
}

void LightCog::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }
void LightCog::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }
void LightCog::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }
void LightCog::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

// ---- ModelCog ----

void ModelCog::Register(CogClass& type) {
  type.AddComponent<&ModelCog::mModel>(Model::kCompID);
  type.AddComponent<&ModelCog::mInfo>(BasicGraphicInfo::kCompID);
  type.AddComponent<&ModelCog::mPath>(PathController::kCompID);
}

template <class A>
void ModelCog::Fields(A& a) {
  a("model", mModel);
  // The strings are part of the saved form, so "Path" must keep its capital or reading and older
  // data no longer agree.
  a("Path", mPath);
}

void ModelCog::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }
void ModelCog::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }
void ModelCog::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }
void ModelCog::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

// ---- SkinCog ----

void SkinCog::Register(CogClass& type) {
  type.AddComponent<&SkinCog::mModel>(SkinModel::kCompID);
  type.AddComponent<&SkinCog::mInfo>(BasicGraphicInfo::kCompID);
}

template <class A>
void SkinCog::Fields(A& a) {
  // mInfo is a registered component but is not streamed, so nothing saved reaches it.
  a("model", mModel);
}

void SkinCog::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }
void SkinCog::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }
void SkinCog::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }
void SkinCog::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }
