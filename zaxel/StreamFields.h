#pragma once
// One field list per streamed class. A class names its streamed members
// once, in stream order, and its four stream functions hand that list to
// the stream through the adaptors below, so the XML and binary forms cannot
// drift apart:
//
//   class DeadBoidComp : public Component {
//    public:
//     template <class A>
//     void Fields(A& a);
//     ...
//   };
//
//   template <class A>
//   void DeadBoidComp::Fields(A& a) {
//     a("DeadFrames", DeadFrames);
//     a("Restitution", Restitution);
//   }
//   void DeadBoidComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
//   void DeadBoidComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
//   void DeadBoidComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this);
//   } void DeadBoidComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }
//
// WriteComponent and ReadComponent bracket the list with the component
// header (ComponentScope). A cog's stream functions write its base cog's
// form (the header, the positional block) and then its own list:
//
//   void LightCog::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }
//   (ReadCogFields for the readers; the same two for BinaryStream)
//
// and WriteFields/ReadFields run the bare list of any struct.
//
// a(name, member) takes every kind XMLValues.h and BinaryValues.h know:
// int32_t, uint32_t, bool, float, std::string, Vector3, Quaternion, Color,
// Rect, string lists, vector lists, member components (their own header and
// fields), and every kind a module adds WriteValue/ReadValue overloads for
// (TextureRef). A missing XML value leaves the member as it was. Two more
// kinds hold structs that have a field list of their own:
//
//   a("Material", Group("material", mMaterial))
//       XML: <material name="Material">the struct's fields</material> (a
//       null name writes no name attribute); binary: the fields inline.
//   a("FileData", Records("rendermethod", FileData))   (a std::vector)
//       XML: <list name="FileData" size="N" type="rendermethod"> with one
//       <rendermethod> element per item; binary: a u32 count, the items.
//
// What one form holds and the others don't is written by hand next to the
// list; an adaptor says which form it is (A::kReading, A::kBinary) and
// hands out its stream (a.Stream()).

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "zaxel/BinaryStream.h"
#include "zaxel/BinaryValues.h"
#include "zaxel/Component.h"
#include "zaxel/XMLLoader.h"

template <class T>
struct FieldGroup {
  const char* tag;
  T& object;
};

template <class T>
FieldGroup<T> Group(const char* tag, T& object) {
  return {tag, object};
}

template <class T>
struct RecordList {
  const char* itemTag;
  std::vector<T>& items;
};

template <class T>
RecordList<T> Records(const char* itemTag, std::vector<T>& items) {
  return {itemTag, items};
}

// Runs the object's own field list. The check keeps a class that forgot its
// list from streaming its base class's fields a second time.
template <class C, class A>
void RunFields(C& object, A& adaptor) {
  static_assert(std::is_same_v<decltype(&C::template Fields<A>), void (C::*)(A&)>,
                "the streamed class declares no field list of its own");
  object.Fields(adaptor);
}

class XMLFieldWriter {
 public:
  static constexpr bool kReading = false;
  static constexpr bool kBinary = false;

  explicit XMLFieldWriter(XMLWriter& writer) : mWriter(writer) {}
  XMLWriter& Stream() { return mWriter; }

  template <class T>
  void operator()(const char* name, const T& value) {
    WriteValue(mWriter, name, value);
  }

  template <class T>
  void operator()(const char* name, FieldGroup<T> group) {
    mWriter.BeginElement(group.tag);
    if (name) mWriter.WriteAttribute("name", name);
    RunFields(group.object, *this);
    mWriter.EndElement(group.tag);
  }

  template <class T>
  void operator()(const char* name, RecordList<T> list) {
    mWriter.BeginElement("list");
    mWriter.WriteAttribute("name", name);
    mWriter.WriteAttribute("size", static_cast<uint32_t>(list.items.size()));
    mWriter.WriteAttribute("type", list.itemTag);
    for (T& item : list.items) {
      mWriter.BeginElement(list.itemTag);
      RunFields(item, *this);
      mWriter.EndElement(list.itemTag);
    }
    mWriter.EndElement("list");
  }

 private:
  XMLWriter& mWriter;
};

class XMLFieldReader {
 public:
  static constexpr bool kReading = true;
  static constexpr bool kBinary = false;

  explicit XMLFieldReader(XMLReader& reader) : mReader(reader) {}
  XMLReader& Stream() { return mReader; }

  template <class T>
  void operator()(const char* name, T& value) {
    ReadValue(mReader, name, value);
  }

  // An empty group element leaves the struct as it was.
  template <class T>
  void operator()(const char*, FieldGroup<T> group) {
    if (!mReader.BeginElement(group.tag)) return;
    RunFields(group.object, *this);
    mReader.EndElement(group.tag);
  }

  // The items replace the list; each starts from its defaults. The "size"
  // is not trusted for allocation: items are read one by one.
  template <class T>
  void operator()(const char*, RecordList<T> list) {
    if (!mReader.BeginElement("list")) return;
    uint32_t count = mReader.ReadAttribute("size");
    std::vector<T> read;
    for (uint32_t i = 0; i < count; ++i) {
      T item{};
      if (mReader.BeginElement(list.itemTag)) {
        RunFields(item, *this);
        mReader.EndElement(list.itemTag);
      }
      read.push_back(std::move(item));
    }
    mReader.EndElement("list");
    list.items = std::move(read);
  }

 private:
  XMLReader& mReader;
};

class BinaryFieldWriter {
 public:
  static constexpr bool kReading = false;
  static constexpr bool kBinary = true;

  explicit BinaryFieldWriter(BinaryStream& stream) : mStream(stream) {}
  BinaryStream& Stream() { return mStream; }

  template <class T>
  void operator()(const char* name, const T& value) {
    WriteValue(mStream, name, value);
  }

  template <class T>
  void operator()(const char*, FieldGroup<T> group) {
    RunFields(group.object, *this);
  }

  template <class T>
  void operator()(const char*, RecordList<T> list) {
    mStream.Write(static_cast<uint32_t>(list.items.size()));
    for (T& item : list.items) RunFields(item, *this);
  }

 private:
  BinaryStream& mStream;
};

class BinaryFieldReader {
 public:
  static constexpr bool kReading = true;
  static constexpr bool kBinary = true;

  explicit BinaryFieldReader(BinaryStream& stream) : mStream(stream) {}
  BinaryStream& Stream() { return mStream; }

  template <class T>
  void operator()(const char* name, T& value) {
    ReadValue(mStream, name, value);
  }

  template <class T>
  void operator()(const char*, FieldGroup<T> group) {
    RunFields(group.object, *this);
  }

  // The items replace the list. The count is not trusted: reading stops
  // where the bytes run out, and an item cut short is dropped.
  template <class T>
  void operator()(const char*, RecordList<T> list) {
    uint32_t count = 0;
    mStream.Read(count);
    std::vector<T> read;
    for (uint32_t i = 0; i < count && !mStream.Failed(); ++i) {
      T item{};
      RunFields(item, *this);
      if (!mStream.Failed()) read.push_back(std::move(item));
    }
    list.items = std::move(read);
  }

 private:
  BinaryStream& mStream;
};

// ---- the bare list ----

template <class C>
void WriteFields(XMLWriter& writer, C& object) {
  XMLFieldWriter adaptor(writer);
  RunFields(object, adaptor);
}

template <class C>
void ReadFields(XMLReader& reader, C& object) {
  XMLFieldReader adaptor(reader);
  RunFields(object, adaptor);
}

template <class C>
void WriteFields(BinaryStream& stream, C& object) {
  BinaryFieldWriter adaptor(stream);
  RunFields(object, adaptor);
}

template <class C>
void ReadFields(BinaryStream& stream, C& object) {
  BinaryFieldReader adaptor(stream);
  RunFields(object, adaptor);
}

// ---- a component: its header, then its list ----

template <class C>
void WriteComponent(XMLWriter& writer, uint32_t compId, uint32_t version, C& component) {
  ComponentScope scope(writer, compId, version);
  WriteFields(writer, component);
}

template <class C>
void ReadComponent(XMLReader& reader, C& component) {
  ComponentScope scope(reader);
  ReadFields(reader, component);
}

template <class C>
void WriteComponent(BinaryStream& stream, uint32_t compId, uint32_t version, C& component) {
  ComponentScope scope(stream, compId, version);
  WriteFields(stream, component);
}

template <class C>
void ReadComponent(BinaryStream& stream, C& component) {
  ComponentScope scope(stream);
  ReadFields(stream, component);
}

// ---- a cog: its base cog's form, then its own list ----

template <class C>
void WriteCogFields(XMLWriter& writer, C& cog) {
  cog.C::BaseCog::WriteXML(writer);
  WriteFields(writer, cog);
}

template <class C>
void ReadCogFields(XMLReader& reader, C& cog) {
  cog.C::BaseCog::ReadXML(reader);
  ReadFields(reader, cog);
}

template <class C>
void WriteCogFields(BinaryStream& stream, C& cog) {
  cog.C::BaseCog::WriteBinary(stream);
  WriteFields(stream, cog);
}

template <class C>
void ReadCogFields(BinaryStream& stream, C& cog) {
  cog.C::BaseCog::ReadBinary(stream);
  ReadFields(stream, cog);
}
