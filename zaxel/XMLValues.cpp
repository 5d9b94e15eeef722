/*
 * Turns typed values into elements such as "int" or "vector" and reads them back. Simple values go
 * into the element's text, composite ones into named child elements, and lists into a size and
 * unnamed items. Reading repeats the same sequence of elements and relies on their order, using
 * names just for console messages, so the writing and reading sides of a type must change
 * together. A number or bool that cannot be read keeps what the caller passed in.
 */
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
  // Must come before body, because the writer can add an attribute only straight after the start
  // tag.
  writer.WriteAttribute("name", name);
  body();
  writer.EndElement(element);
}

// Reads a number or bool from the element's text; an unreadable text leaves
// the value unchanged (and is reported by the reader). A child of a vector,
// quaternion, colour or rectangle is named within its parent ("Position.x").
template <class T>
void ReadScalar(XMLReader& reader, const char* element, T& value, const char* name,
                const char* within = nullptr) {
  // False for a self-closed element: value stays as it was, and there is no end tag left to read.
  if (!reader.BeginElement(element)) return;
  // Moves the reader to the next '<', so the end tag is found even when Extract rejects the text.
  reader.ReadContent();
  reader.Extract(value, name, within);
  reader.EndElement(element);
}

// List items: each item element without a name; the "size" attribute is read
// but never trusted for allocation: items are read one by one.
template <class Container, class ReadItem>
void ReadList(XMLReader& reader, Container& list, ReadItem readItem) {
  if (!reader.BeginElement("list")) return;
  // Read before the first item, whose start tag replaces the attributes. The count must match the
  // items present: a smaller one makes EndElement meet an item, a larger one makes readItem meet
  // the list's end tag, and both are fatal name mismatches.
  uint32_t count = reader.ReadAttribute("size");
  Container read;
  auto old = list.begin();
  for (uint32_t i = 0; i < count; ++i) {
    typename Container::value_type item{};
    // An item starts from the old one at the same index, so a part that cannot be read keeps its
    // old value. With one old vector and a count of 2, the first item starts from the old
    // coordinates and the second from a value-initialised one.
    if (old != list.end()) item = *old++;
    readItem(item);
    read.push_back(std::move(item));
  }
  reader.EndElement("list");
  // The list is replaced whole, after its end tag has matched, so it can also shrink; a count of 0
  // leaves it empty.
  list = std::move(read);
}

void ReadStringItem(XMLReader& reader, std::string& item) {
  // A self-closed <string/> keeps the old text given by ReadList, while <string></string> empties
  // it.
  if (!reader.BeginElement("string")) return;
  reader.ReadText(item);
  reader.EndElement("string");
}

void WriteVectorBody(XMLWriter& writer, const Vector3& value) {
  WriteValue(writer, "x", value.x);
  WriteValue(writer, "y", value.y);
  WriteValue(writer, "z", value.z);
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

// The stream's real format keeps six significant digits, so 0.1234567 is written as 0.123457 and
// reads back as that.
void WriteValue(XMLWriter& writer, const char* name, float value) {
  WriteNamed(writer, "real", name, [&] { writer.WriteNumber(value); });
}

void WriteValue(XMLWriter& writer, const char* name, const std::string& value) {
  WriteNamed(writer, "string", name, [&] { writer.WriteText(value); });
}

// Without this overload a string literal would convert to bool in preference to std::string and be
// written as a "bool" element. Null becomes an empty string.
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
  // ReadValue expects these four in the same order; swapping two here would swap the sides on
  // reading without any message.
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
  // The cast allows a WriteXML that is not const. The name attribute is already in place, so the
  // component's own output follows it.
  const_cast<Component&>(value).WriteXML(writer);
  writer.EndElement("comp");
}

// The element name has to match the one WriteValue uses for the type: after a member changes from
// int32_t to uint32_t, an "int" element in an existing file is a fatal mismatch.
void ReadValue(XMLReader& reader, const char* name, int32_t& value) {
  ReadScalar(reader, "int", value, name);
}
void ReadValue(XMLReader& reader, const char* name, uint32_t& value) {
  ReadScalar(reader, "uint", value, name);
}
void ReadValue(XMLReader& reader, const char* name, bool& value) { ReadScalar(reader, "bool", value, name); }
void ReadValue(XMLReader& reader, const char* name, float& value) { ReadScalar(reader, "real", value, name); }

// The vector's name goes in as within, so a bad y of "Position" is reported as "Position.y", and z
// is still read after it.
void ReadVectorBody(XMLReader& reader, const char* name, Vector3& value) {
  ReadScalar(reader, "real", value.x, "x", name);
  ReadScalar(reader, "real", value.y, "y", name);
  ReadScalar(reader, "real", value.z, "z", name);
}

void ReadValue(XMLReader& reader, const char*, std::string& value) {
  if (!reader.BeginElement("string")) return;
  reader.ReadText(value);
  reader.EndElement("string");
}

void ReadValue(XMLReader& reader, const char* name, Vector3& value) {
  if (!reader.BeginElement("vector")) return;
  ReadVectorBody(reader, name, value);
  reader.EndElement("vector");
}

void ReadValue(XMLReader& reader, const char* name, Quaternion& value) {
  if (!reader.BeginElement("quat")) return;
  ReadScalar(reader, "real", value.x, "x", name);
  ReadScalar(reader, "real", value.y, "y", name);
  ReadScalar(reader, "real", value.z, "z", name);
  ReadScalar(reader, "real", value.w, "w", name);
  reader.EndElement("quat");
}

void ReadValue(XMLReader& reader, const char* name, Color& value) {
  if (!reader.BeginElement("color")) return;
  ReadScalar(reader, "real", value.r, "Red", name);
  ReadScalar(reader, "real", value.g, "Green", name);
  ReadScalar(reader, "real", value.b, "Blue", name);
  ReadScalar(reader, "real", value.a, "Alpha", name);
  reader.EndElement("color");
}

void ReadValue(XMLReader& reader, const char* name, Rect& value) {
  if (!reader.BeginElement("rect")) return;
  ReadScalar(reader, "int", value.bottom, "bottom", name);
  ReadScalar(reader, "int", value.left, "left", name);
  ReadScalar(reader, "int", value.right, "right", name);
  ReadScalar(reader, "int", value.top, "top", name);
  reader.EndElement("rect");
}

void ReadValue(XMLReader& reader, const char*, StringList& value) {
  ReadList(reader, value, [&](std::string& item) { ReadStringItem(reader, item); });
}

void ReadValue(XMLReader& reader, const char*, SizedList& value) {
  ReadList(reader, value, [&](std::string& item) { ReadStringItem(reader, item); });
}

void ReadValue(XMLReader& reader, const char* name, Vector3List& value) {
  // Bad coordinates are reported under the list's name, without an index. A self-closed vector
  // keeps the item as ReadList prepared it.
  ReadList(reader, value, [&](Vector3& item) {
    if (!reader.BeginElement("vector")) return;
    ReadVectorBody(reader, name, item);
    reader.EndElement("vector");
  });
}

void ReadValue(XMLReader& reader, const char*, Component& value) {
  if (!reader.BeginElement("comp")) return;
  // The attributes of the "comp" start tag stay available to ReadXML until it reads another tag.
  value.ReadXML(reader);
  reader.EndElement("comp");
}

void WritePositional(XMLWriter& writer, const PositionalCog& cog) {
  XMLFieldWriter fields(writer);
  // The cast lets a const cog go through the same Group call that ReadPositional uses, which keeps
  // both directions alike.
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
  // ReadXML must stop right before the cog's end tag with all children read, because EndElement
  // takes whatever tag comes next.
  cog.ReadXML(reader);
  reader.EndElement("cog");
}
