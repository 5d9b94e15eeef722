/*
 * Fills the physics module's settings from an XML element by matching each child to a table of
 * key, kind and target address. The element name gives the kind, the "name" attribute gives the
 * key, and ReadBody then consumes the value whether or not a target was found. Consuming it keeps
 * the reader in place for the next child. A cursor into the table lets a value with an unknown
 * name fall to the setting that follows the last match.
 */
#include "physics/PhysicsSettings.h"

#include <cstring>
#include <string>

#include "physics/PhysicsZaxel.h"
#include "zaxel/XMLLoader.h"

namespace {

enum class Kind { kVector, kBool, kReal, kInt };

struct Setting {
  const char* key;
  Kind kind;
  // Must point at the type that kind stands for (Vector3, bool, float or int32_t), since ReadBody
  // casts by kind alone.
  void* value;
};

const char* ElementOf(Kind kind) {
  switch (kind) {
    case Kind::kVector: return "vector";
    case Kind::kBool: return "bool";
    case Kind::kReal: return "real";
    case Kind::kInt: return "int";
  }
  return "";
}

// Leaves kind untouched when it returns false.
bool KindOf(const std::string& element, Kind& kind) {
  for (Kind k : {Kind::kVector, Kind::kBool, Kind::kReal, Kind::kInt}) {
    if (element == ElementOf(k)) {
      kind = k;
      return true;
    }
  }
  return false;
}

// A value of no setting (an unknown key) is read past without a word.
template <class T>
void ReadScalarBody(XMLReader& reader, const char* element, const std::string& key, T* target) {
  // An empty element has no end tag to consume, and its target keeps its value.
  if (!reader.IsEmptyElement()) {
    reader.ReadContent();
    if (target) reader.Extract(*target, key.c_str());
    reader.EndElement(element);
  }
}

// Reads the rest of an element whose start tag was just read.
void ReadBody(XMLReader& reader, Kind kind, const std::string& key, void* target) {
  switch (kind) {
    case Kind::kVector:
      if (!reader.IsEmptyElement()) {
        if (target) {
          ReadVectorBody(reader, key.c_str(), *static_cast<Vector3*>(target));
        } else {
          // Without a target, up to three components are still read past, so that the end tag
          // comes next.
          for (int i = 0; i < 3; ++i) {
            if (reader.BeginElement("real")) ReadScalarBody<float>(reader, "real", key, nullptr);
          }
        }
        reader.EndElement("vector");
      }
      return;
    case Kind::kBool: ReadScalarBody(reader, "bool", key, static_cast<bool*>(target)); return;
    case Kind::kReal: ReadScalarBody(reader, "real", key, static_cast<float*>(target)); return;
    case Kind::kInt: ReadScalarBody(reader, "int", key, static_cast<int32_t*>(target)); return;
  }
}

}  // namespace

void ReadPhysicsSettings(XMLReader& reader, PhysicsZaxel& physics) {
  Setting settings[] = {
      {"wind", Kind::kVector, &physics.wind},
      {"Process", Kind::kBool, &physics.Process},
      {"CollisionEp", Kind::kReal, &physics.CollisionEp},
      {"Gravity", Kind::kVector, &physics.Gravity},
      {"QuadTreeDepth", Kind::kInt, &physics.QuadTreeDepth},
      {"UseQuadTree", Kind::kBool, &physics.UseQuadTree},
      {"MinSpeed", Kind::kReal, &physics.MinSpeed},
  };
  constexpr size_t kCount = sizeof(settings) / sizeof(settings[0]);

  if (!reader.BeginElement("serializable")) return;
  size_t next = 0;
  while (true) {
    reader.BeginElement(nullptr);
    if (reader.ElementName() == "serializable") return;  // its end tag
    Kind kind;
    if (!KindOf(reader.ElementName(), kind)) return;
    const std::string key = reader.HasAttribute("name") ? reader.GetAttribute("name").str() : std::string();

    // A match by name also needs the right kind, which is what makes the cast in ReadBody valid.
    Setting* match = nullptr;
    for (size_t i = 0; i < kCount && !match; ++i) {
      if (key == settings[i].key && kind == settings[i].kind) match = &settings[i];
    }
    bool knownKey = false;
    for (const Setting& setting : settings) knownKey = knownKey || key == setting.key;
    // A known key of the wrong kind is not matched by position, so it cannot land in another
    // setting. Example: after Process, next is 2; a real with an unknown name goes to CollisionEp,
    // while a bool with an unknown name is skipped and next stays 2.
    if (!match && !knownKey && next < kCount && settings[next].kind == kind) match = &settings[next];

    ReadBody(reader, kind, key, match ? match->value : nullptr);
    // A match by name moves the cursor too, backward as well as forward.
    if (match) next = static_cast<size_t>(match - settings) + 1;
  }
}
