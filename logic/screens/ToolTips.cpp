/*
 * Loads the table of tool tips from XML and writes it back. Reading by file name opens a reader
 * and hands it to the second overload, which rebuilds the table pair by pair; writing walks the
 * table in key order and emits the same elements. Both directions go through one field list, so a
 * member's element name and place are set once.
 */
#include "logic/screens/ToolTips.h"

#include "zaxel/Console.h"
#include "zaxel/StreamFields.h"
#include "zaxel/XMLLoader.h"

namespace {

struct ToolTipFields {
  ToolTipInfo& info;

  template <class A>
  void Fields(A& a) {
    a("CommandName", info.CommandName);
    a("Reqs", info.Reqs);
    a("Des", info.Des);
    a("Short", info.Short);
  }
};

}  // namespace

// Every announced pair is read, item by item, so a size the file does not
// hold ends in the reader's checks rather than in an allocation.
void ReadToolTips(const std::string& file, ToolTipTable& table) {
  XMLReader reader;
  reader.Open(file);
  ReadToolTips(reader, table);
  reader.Close();
}

void ReadToolTips(XMLReader& reader, ToolTipTable& table) {
  table.clear();
  if (reader.BeginElement("map")) {
    const uint32_t count = reader.ReadAttribute("size");
    for (uint32_t i = 0; i < count; ++i) {
      std::string name;
      ToolTipInfo info;
      if (reader.BeginElement("pair")) {
        reader.Read("string", name);
        ToolTipFields fields{info};
        if (reader.BeginElement("serializable")) {
          ReadFields(reader, fields);
          reader.EndElement("serializable");
        }
        reader.EndElement("pair");
      }
      // emplace leaves an existing entry alone, which makes the first of two equal names win. The
      // limit counts stored names, and pairs beyond it are still consumed so the reader arrives at
      // the end of the map.
      if (table.size() < kMaxToolTips) table.emplace(name, std::move(info));
    }
    reader.EndElement("map");
  }
}

bool WriteToolTips(const std::string& file, const ToolTipTable& table) {
  XMLWriter writer;
  if (!writer.Open(file)) {
    GetConsole().AddLine("Could not write " + file);
    return false;
  }
  writer.BeginElement("map");
  writer.WriteAttribute("size", static_cast<uint32_t>(table.size()));
  writer.WriteAttribute("type", "pair");
  for (const auto& [name, info] : table) {
    writer.BeginElement("pair");
    writer.BeginElement("string");
    writer.WriteText(name);
    writer.EndElement("string");
    // The field list holds a non-const reference, so the const entry is copied first.
    ToolTipInfo copy = info;
    ToolTipFields fields{copy};
    writer.BeginElement("serializable");
    WriteFields(writer, fields);
    writer.EndElement("serializable");
    writer.EndElement("pair");
  }
  writer.EndElement("map");
  writer.Close();
  return true;
}
