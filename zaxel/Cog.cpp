/*
 * Holds the cog code that needs the core or the streams. Both cog bases write their type name
 * first, and their binary readers drop it again because the object already exists by then. Handles
 * and named calls look the core up at each use and cope with there being none.
 */
#include "zaxel/Cog.h"

#include "zaxel/BinaryStream.h"
#include "zaxel/CogControl.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

// Built on the first call, so registrars in other source files can add to it during static
// initialisation in whatever order they run.
std::map<std::string, CogCreator*>& CreatorMap() {
  static std::map<std::string, CogCreator*> creators;
  return creators;
}

void RegisterCogType(const std::string& name, CogCreator* creator) {
  CogControl::RegisterCogType(name, creator);
}

void PlainCog::WriteXML(XMLWriter& writer) { writer.WriteAttribute("CogID", GetTypeName()); }

void PlainCog::WriteBinary(BinaryStream& stream) { stream.WriteString(GetTypeName()); }

void PlainCog::ReadBinary(BinaryStream& stream) { stream.ReadCogHeader(); }

void PositionalCog::WriteXML(XMLWriter& writer) {
  writer.WriteAttribute("CogID", GetTypeName());
  WritePositional(writer, *this);
}

void PositionalCog::ReadXML(XMLReader& reader) { ReadPositional(reader, *this); }

void PositionalCog::WriteBinary(BinaryStream& stream) {
  stream.WriteString(GetTypeName());
  stream.WritePositional(*this);
}

void PositionalCog::ReadBinary(BinaryStream& stream) {
  stream.ReadCogHeader();
  stream.ReadPositional(*this);
}

Cog* CogHandle::Get() const {
  if (mID == 0) return nullptr;
  CoreEngine* core = CoreEngine::Instance();
  return core ? core->GetCogControl().AccessCog(mID) : nullptr;
}

void FunctionTable::Call(Cog* cog, const std::string& name, Param& block) const {
  auto found = mBinders.find(name);
  if (found != mBinders.end()) {
    found->second->Call(cog, block);
    return;
  }
  // An unknown name is not fatal: the call does nothing, and a line appears only while mReport is
  // set.
  CoreEngine* core = CoreEngine::Instance();
  if (core && core->GetConsole().mReport) {
    core->GetConsole().AddLine("Function " + name + " Not Found");
  }
}
