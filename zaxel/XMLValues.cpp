#include "zaxel/XMLValues.h"

#include "zaxel/Cog.h"
#include "zaxel/Component.h"
#include "zaxel/StreamFields.h"
#include "zaxel/XMLLoader.h"

namespace {

// Writes element, name attribute, then the content the callback writes.
template <class Body>
void WriteNamed(XMLWriter& writer, const char* element, const char* name, Body body) {
  writer.BeginElement(element);
  writer.WriteAttribute("name", name);
  body();
  writer.EndElement(element);
}

// Reads a number or bool from the element's text; an unreadable text leaves
// the value unchanged.
template <class T>
void ReadScalar(XMLReader& reader, const char* element, T& value) {
  if (!reader.BeginElement(element)) return;
  if (!reader.IsEmptyElement()) {
    reader.ReadContent();
    T read{};
    if (reader.ValueStream() >> read) value = read;
  }
  reader.EndElement(element);
}

// List items: each item element without a name; the "size" attribute is read
// but never trusted for allocation: items are read one by one.
template <class Container, class ReadItem>
void ReadList(XMLReader& reader, Container& list, ReadItem readItem) {
  if (!reader.BeginElement("list")) return;
  uint32_t count = reader.ReadAttribute("size");
  Container read;
  auto old = list.begin();
  for (uint32_t i = 0; i < count; ++i) {
    typename Container::value_type item{};
    if (old != list.end()) item = *old++;
    readItem(item);
    read.push_back(std::move(item));
  }
  reader.EndElement("list");
  list = std::move(read);
}

void ReadStringItem(XMLReader& reader, std::string& item) {
  if (!reader.BeginElement("string")) return;
  reader.ReadText(item);
  reader.EndElement("string");
}

void WriteVectorBody(XMLWriter& writer, const Vector3& value) {
  WriteValue(writer, "x", value.x);
  WriteValue(writer, "y", value.y);
  WriteValue(writer, "z", value.z);
}

void ReadVectorBody(XMLReader& reader, Vector3& value) {
  ReadValue(reader, "x", value.x);
  ReadValue(reader, "y", value.y);
  ReadValue(reader, "z", value.z);
}

template <class Container>
void WriteStrings(XMLWriter& writer, const char* name, const Container& list) {
  writer.BeginElement("list");
  writer.WriteAttribute("name", name);
  writer.WriteAttribute("size", static_cast<uint32_t>(list.size()));
  writer.WriteAttribute("type", "string");
  for (const std::string& item : list) {
    writer.BeginElement("string");
    writer.WriteText(item);
    writer.EndElement("string");
  }
  writer.EndElement("list");
}

}  // namespace

void WriteValue(XMLWriter& writer, const char* name, int32_t value) {
  WriteNamed(writer, "int", name, [&] { writer.WriteNumber(value); });
}

void WriteValue(XMLWriter& writer, const char* name, uint32_t value) {
  WriteNamed(writer, "uint", name, [&] { writer.WriteNumber(value); });
}

void WriteValue(XMLWriter& writer, const char* name, bool value) {
  WriteNamed(writer, "bool", name, [&] { writer.WriteBool(value); });
}

void WriteValue(XMLWriter& writer, const char* name, float value) {
  WriteNamed(writer, "real", name, [&] { writer.WriteNumber(value); });
}

void WriteValue(XMLWriter& writer, const char* name, const std::string& value) {
  WriteNamed(writer, "string", name, [&] { writer.WriteText(value); });
}

void WriteValue(XMLWriter& writer, const char* name, const char* value) {
  WriteValue(writer, name, std::string(value ? value : ""));
}

void WriteValue(XMLWriter& writer, const char* name, const Vector3& value) {
  WriteNamed(writer, "vector", name, [&] { WriteVectorBody(writer, value); });
}

void WriteValue(XMLWriter& writer, const char* name, const Quaternion& value) {
  WriteNamed(writer, "quat", name, [&] {
    WriteValue(writer, "x", value.x);
    WriteValue(writer, "y", value.y);
    WriteValue(writer, "z", value.z);
    WriteValue(writer, "w", value.w);
  });
}

void WriteValue(XMLWriter& writer, const char* name, const Color& value) {
  WriteNamed(writer, "color", name, [&] {
    WriteValue(writer, "Red", value.r);
    WriteValue(writer, "Green", value.g);
    WriteValue(writer, "Blue", value.b);
    WriteValue(writer, "Alpha", value.a);
  });
}

void WriteValue(XMLWriter& writer, const char* name, const Rect& value) {
  WriteNamed(writer, "rect", name, [&] {
    WriteValue(writer, "bottom", value.bottom);
    WriteValue(writer, "left", value.left);
    WriteValue(writer, "right", value.right);
    WriteValue(writer, "top", value.top);
  });
}

void WriteValue(XMLWriter& writer, const char* name, const StringList& value) {
  WriteStrings(writer, name, value);
}

void WriteValue(XMLWriter& writer, const char* name, const SizedList& value) {
  WriteStrings(writer, name, value);
}

void WriteValue(XMLWriter& writer, const char* name, const Vector3List& value) {
  writer.BeginElement("list");
  writer.WriteAttribute("name", name);
  writer.WriteAttribute("size", static_cast<uint32_t>(value.size()));
  writer.WriteAttribute("type", "vector");
  for (const Vector3& item : value) {
    writer.BeginElement("vector");
    WriteVectorBody(writer, item);
    writer.EndElement("vector");
  }
  writer.EndElement("list");
}

void WriteValue(XMLWriter& writer, const char* name, const Component& value) {
  writer.BeginElement("comp");
  writer.WriteAttribute("name", name);
  const_cast<Component&>(value).WriteXML(writer);
  writer.EndElement("comp");
}

void ReadValue(XMLReader& reader, const char*, int32_t& value) { ReadScalar(reader, "int", value); }
void ReadValue(XMLReader& reader, const char*, uint32_t& value) { ReadScalar(reader, "uint", value); }
void ReadValue(XMLReader& reader, const char*, bool& value) { ReadScalar(reader, "bool", value); }
void ReadValue(XMLReader& reader, const char*, float& value) { ReadScalar(reader, "real", value); }

void ReadValue(XMLReader& reader, const char*, std::string& value) {
  if (!reader.BeginElement("string")) return;
  reader.ReadText(value);
  reader.EndElement("string");
}

void ReadValue(XMLReader& reader, const char*, Vector3& value) {
  if (!reader.BeginElement("vector")) return;
  ReadVectorBody(reader, value);
  reader.EndElement("vector");
}

void ReadValue(XMLReader& reader, const char*, Quaternion& value) {
  if (!reader.BeginElement("quat")) return;
  ReadValue(reader, "x", value.x);
  ReadValue(reader, "y", value.y);
  ReadValue(reader, "z", value.z);
  ReadValue(reader, "w", value.w);
  reader.EndElement("quat");
}

void ReadValue(XMLReader& reader, const char*, Color& value) {
  if (!reader.BeginElement("color")) return;
  ReadValue(reader, "Red", value.r);
  ReadValue(reader, "Green", value.g);
  ReadValue(reader, "Blue", value.b);
  ReadValue(reader, "Alpha", value.a);
  reader.EndElement("color");
}

void ReadValue(XMLReader& reader, const char*, Rect& value) {
  if (!reader.BeginElement("rect")) return;
  ReadValue(reader, "bottom", value.bottom);
  ReadValue(reader, "left", value.left);
  ReadValue(reader, "right", value.right);
  ReadValue(reader, "top", value.top);
  reader.EndElement("rect");
}

void ReadValue(XMLReader& reader, const char*, StringList& value) {
  ReadList(reader, value, [&](std::string& item) { ReadStringItem(reader, item); });
}

void ReadValue(XMLReader& reader, const char*, SizedList& value) {
  ReadList(reader, value, [&](std::string& item) { ReadStringItem(reader, item); });
}

void ReadValue(XMLReader& reader, const char*, Vector3List& value) {
  ReadList(reader, value, [&](Vector3& item) {
    if (!reader.BeginElement("vector")) return;
    ReadVectorBody(reader, item);
    reader.EndElement("vector");
  });
}

void ReadValue(XMLReader& reader, const char*, Component& value) {
  if (!reader.BeginElement("comp")) return;
  value.ReadXML(reader);
  reader.EndElement("comp");
}

void WritePositional(XMLWriter& writer, const PositionalCog& cog) {
  XMLFieldWriter fields(writer);
  fields(nullptr, Group("positional", const_cast<PositionalCog&>(cog)));
}

void ReadPositional(XMLReader& reader, PositionalCog& cog) {
  XMLFieldReader fields(reader);
  fields(nullptr, Group("positional", cog));
}

void WriteCog(XMLWriter& writer, Cog& cog) {
  writer.BeginElement("cog");
  cog.WriteXML(writer);
  writer.EndElement("cog");
}

void ReadCog(XMLReader& reader, Cog& cog) {
  if (!reader.BeginElement("cog")) return;
  cog.ReadXML(reader);
  reader.EndElement("cog");
}
