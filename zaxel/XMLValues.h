#pragma once
// Typed values in XML streams: each kind is an element named after its type
// with a "name" attribute; the reader checks the element name and ignores
// the "name". A value that cannot be read keeps its previous value.
// Included by XMLLoader.h; other modules add overloads of WriteValue and
// ReadValue for their own types (found by argument-dependent lookup).

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "zaxel/Color.h"
#include "zaxel/Rect.h"
#include "zaxel/ZaxelMath.h"

class XMLWriter;
class XMLReader;
class Component;
class Cog;
class PositionalCog;

using StringList = std::list<std::string>;
using SizedList = std::vector<std::string>;
using Vector3List = std::vector<Vector3>;

void WriteValue(XMLWriter& writer, const char* name, int32_t value);
void WriteValue(XMLWriter& writer, const char* name, uint32_t value);
void WriteValue(XMLWriter& writer, const char* name, bool value);
void WriteValue(XMLWriter& writer, const char* name, float value);
void WriteValue(XMLWriter& writer, const char* name, const std::string& value);
void WriteValue(XMLWriter& writer, const char* name, const char* value);
void WriteValue(XMLWriter& writer, const char* name, const Vector3& value);
void WriteValue(XMLWriter& writer, const char* name, const Quaternion& value);
void WriteValue(XMLWriter& writer, const char* name, const Color& value);
void WriteValue(XMLWriter& writer, const char* name, const Rect& value);
void WriteValue(XMLWriter& writer, const char* name, const StringList& value);
void WriteValue(XMLWriter& writer, const char* name, const SizedList& value);
void WriteValue(XMLWriter& writer, const char* name, const Vector3List& value);
// A member component: "comp" with its name; the component adds its header.
void WriteValue(XMLWriter& writer, const char* name, const Component& value);

void ReadValue(XMLReader& reader, const char* name, int32_t& value);
void ReadValue(XMLReader& reader, const char* name, uint32_t& value);
void ReadValue(XMLReader& reader, const char* name, bool& value);
void ReadValue(XMLReader& reader, const char* name, float& value);
void ReadValue(XMLReader& reader, const char* name, std::string& value);
void ReadValue(XMLReader& reader, const char* name, Vector3& value);
void ReadValue(XMLReader& reader, const char* name, Quaternion& value);
void ReadValue(XMLReader& reader, const char* name, Color& value);
void ReadValue(XMLReader& reader, const char* name, Rect& value);
void ReadValue(XMLReader& reader, const char* name, StringList& value);
void ReadValue(XMLReader& reader, const char* name, SizedList& value);
void ReadValue(XMLReader& reader, const char* name, Vector3List& value);
void ReadValue(XMLReader& reader, const char* name, Component& value);

// The three "real" children of a vector whose start tag was read; a child
// that cannot be read is reported as name.x (name.y, name.z).
void ReadVectorBody(XMLReader& reader, const char* name, Vector3& value);

// The "positional" block of a positional cog: Position, Velocity, Orientation.
void WritePositional(XMLWriter& writer, const PositionalCog& cog);
void ReadPositional(XMLReader& reader, PositionalCog& cog);

// A "cog" element around the cog's own form (its CogID attribute included).
void WriteCog(XMLWriter& writer, Cog& cog);
void ReadCog(XMLReader& reader, Cog& cog);
