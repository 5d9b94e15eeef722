#include "logic/units/ResSpawner.h"

#include "zaxel/BinaryStream.h"

static CogTypeRegistrar<ResSpawner> sRegistrar("ResSpawner");

void ResSpawner::Register(CogClass& type) {
  type.AddComponent<&ResSpawner::mSelect>(SelectComp::kCompID);
  type.AddFunction("Create", &ResSpawner::Create);
  type.AddFunction("AddRes", &ResSpawner::AddRes);
  type.AddFunction("RemoveRes", &ResSpawner::RemoveRes);
  type.AddFunction("Update", &ResSpawner::SpawnUpdate);
}

void ResSpawner::WriteXML(XMLWriter& writer) {
  PositionalCog::WriteXML(writer);
  writer.Write("select", mSelect);
}

void ResSpawner::ReadXML(XMLReader& reader) {
  PositionalCog::ReadXML(reader);
  reader.Read("select", mSelect);
}

void ResSpawner::WriteBinary(BinaryStream& stream) {
  PositionalCog::WriteBinary(stream);
  mSelect.WriteBinary(stream);
}

void ResSpawner::ReadBinary(BinaryStream& stream) {
  PositionalCog::ReadBinary(stream);
  mSelect.ReadBinary(stream);
}

void ResSpawner::Init(uint32_t) { mSelect.kind = SelectComp::kResourceSpawner; }

void ResSpawner::Create(SpawnInfo record) {
  mSelect.player = record.player;
  mSelect.ObjectName = "Resource Spawner";
  mSelect.kind = SelectComp::kResourceSpawner;
}
