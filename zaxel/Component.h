#pragma once
// Components: the parts of a cog (a model, a collider, a sound player ...),
// held as member objects of their cog class. Each type has a numeric CompID.
// A component joins its module when its cog is set up (SetOwner) and leaves
// it in its destructor.

#include <cstdint>
#include <map>

#include "zaxel/XMLLoader.h"

class Cog;
class BinaryStream;

class Component : public Serializable {
 public:
  ~Component() override = default;

  virtual void WriteBinary(BinaryStream& stream) = 0;
  virtual void ReadBinary(BinaryStream& stream) = 0;
  // The usual body stores the owner; components that serve a module also
  // register with it here.
  virtual void SetOwner(Cog* owner) { mOwner = owner; }
  Cog* GetOwner() const { return mOwner; }
  virtual const char* GetTypeName() const = 0;

  // (owner x - point x)^2 + (owner z - point z)^2 at most the squared range.
  bool OwnerWithinRangeXZ(const Vector3& point, float squaredRange) const;

 protected:
  Cog* mOwner = nullptr;
};

// Brackets a component's members in a stream: writes the header ("CompID"
// and "Version" attributes, or two u32 in binary) and pushes a scope; the
// destructor pops it. Readers skip the binary header and never check it.
class ComponentScope {
 public:
  ComponentScope(XMLWriter& writer, uint32_t compId, uint32_t version);
  explicit ComponentScope(XMLReader& reader);
  ComponentScope(BinaryStream& stream, uint32_t compId, uint32_t version);
  explicit ComponentScope(BinaryStream& stream);
  ~ComponentScope();
  ComponentScope(const ComponentScope&) = delete;
  ComponentScope& operator=(const ComponentScope&) = delete;

 private:
  Stream* mStream = nullptr;
  BinaryStream* mBinary = nullptr;
};

class ComponentCreator {
 public:
  virtual ~ComponentCreator() = default;
  virtual Component* Create() = 0;
};

template <class T>
class ComponentCreatorOf final : public ComponentCreator {
 public:
  Component* Create() override { return new T(); }
};

// The component registry: creators by CompID. It creates components only to
// export default component files; the components of cogs are members.
class CompControl {
 public:
  // A CompID registered twice is a fatal assertion.
  void RegisterComp(uint32_t compId, ComponentCreator* creator);
  // Writes folder/<CompID>.xml for every registered type, holding one
  // "comp"; each file that cannot be written is a console line. Returns the
  // number written.
  size_t SaveCompDefs(const std::string& folder);
  void Clear() { mCompMap.clear(); }
  const std::map<uint32_t, ComponentCreator*>& GetCompMap() const { return mCompMap; }

 private:
  std::map<uint32_t, ComponentCreator*> mCompMap;
};

// Where a cog class keeps a member component: a function from the cog to the
// member. One map per cog class, filled during static initialisation.
class ComponentMap {
 public:
  using Accessor = Component* (*)(Cog*);

  void Add(uint32_t compId, Accessor accessor) { mEntries.emplace(compId, accessor); }
  // SetOwner on every member, in CompID order.
  void SetOwnerAll(Cog* owner) const;
  // The first member under the CompID, or null.
  Component* Find(Cog* cog, uint32_t compId) const;
  bool Empty() const { return mEntries.empty(); }

 private:
  std::multimap<uint32_t, Accessor> mEntries;
};
