#pragma once
// Cogs: the objects of the world and the controllers. A cog class is made
// by its type name through a creator, kept under a numeric id by cog
// control, assembled from member components and called by named functions.
//
// A cog class derives from CogOf<Class, Base> (Base is PlainCog or
// PositionalCog, or another cog class), gives a static Register function
// that lists its member components and named functions, and has one static
// CogTypeRegistrar in its source file:
//
//   static CogTypeRegistrar<Plosion> sRegistrar("Plosion");
//   void Plosion::Register(CogClass& type) {
//     type.AddComponent<&Plosion::mMobile>(100);
//     type.AddFunction("Boom", &Plosion::Boom);
//   }

#include <cstdint>
#include <map>
#include <string>

#include "zaxel/Component.h"
#include "zaxel/FunctionTable.h"
#include "zaxel/XMLLoader.h"
#include "zaxel/ZaxelMath.h"

class BinaryStream;
class PositionalCog;

class Cog : public Serializable, public FunctionReceiver {
 public:
  using FunctionReceiver::CallFunction;

  void WriteXML(XMLWriter& writer) override = 0;
  void ReadXML(XMLReader& reader) override = 0;
  virtual void WriteBinary(BinaryStream& stream) = 0;
  virtual void ReadBinary(BinaryStream& stream) = 0;
  virtual uint32_t GetID() const = 0;
  // The registered type name (the "CogID" of its files).
  virtual const char* GetTypeName() const = 0;
  virtual std::string GetName() const = 0;
  // Class set-up: subscribe to channels, load data files.
  virtual void Init(uint32_t value) = 0;
  // Gives every member component its owner, then Init.
  virtual void Setup(uint32_t value) = 0;
  virtual Component* GetComponent(uint32_t compId) = 0;
  // Per-frame work of controllers (called by the logic module).
  virtual void Update() {}
  virtual PositionalCog* GetPositional() { return nullptr; }
  ~Cog() override = default;
  virtual void SetID(uint32_t id) = 0;
};

// A cog without a place in the world (controllers and the like).
class PlainCog : public Cog {
 public:
  // The "CogID" attribute; classes add their values after it.
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override {}
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  uint32_t GetID() const override { return mID; }
  void SetID(uint32_t id) override { mID = id; }
  std::string GetName() const override { return GetTypeName(); }
  void Init(uint32_t) override {}

 protected:
  uint32_t mID = 0;
};

// A cog with a place in the world.
class PositionalCog : public Cog {
 public:
  // Flag bit 0: the collider skips its next test (and clears the bit).
  static constexpr uint32_t kAtRest = 1u;

  // The "CogID" attribute and the "positional" block.
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  uint32_t GetID() const override { return mID; }
  void SetID(uint32_t id) override { mID = id; }
  std::string GetName() const override { return GetTypeName(); }
  void Init(uint32_t) override {}
  PositionalCog* GetPositional() override { return this; }

  // The positional block, in stream order.
  template <class A>
  void Fields(A& a) {
    a("Position", Position);
    a("Velocity", Velocity);
    a("Orientation", Orientation);
  }

  Vector3 Position;
  Vector3 Velocity;
  Quaternion Orientation;
  uint32_t mFlags = 0;

 protected:
  uint32_t mID = 0;
};

// A cog's id, resolved through cog control at each use: safe to keep across
// frames, where a pointer is only good until the end of the frame.
class CogHandle {
 public:
  CogHandle() = default;
  explicit CogHandle(uint32_t id) : mID(id) {}
  explicit CogHandle(const Cog* cog) : mID(cog ? cog->GetID() : 0) {}
  bool operator==(const CogHandle& other) const { return mID == other.mID; }
  Cog* Get() const;
  bool IsValid() const { return Get() != nullptr; }
  uint32_t GetID() const { return mID; }

 private:
  uint32_t mID = 0;
};

class CogCreator {
 public:
  virtual ~CogCreator() = default;
  virtual Cog* Create(uint32_t value, const std::string& typeName) = 0;
};

template <class T>
class CogCreatorOf final : public CogCreator {
 public:
  Cog* Create(uint32_t, const std::string&) override { return new T(); }
};

// What a cog class declares once: its type name, member components and
// named functions.
class CogClass {
 public:
  template <auto Member>
  void AddComponent(uint32_t compId) {
    mComponents.Add(compId, &AccessMember<Member>);
  }
  template <class C, class... Args>
  void AddFunction(const std::string& name, void (C::*method)(Args...)) {
    ::AddFunction(mFunctions, name, method);
  }

  std::string mTypeName;
  ComponentMap mComponents;
  FunctionTable mFunctions;

 private:
  template <class M>
  struct MemberOf;
  template <class C, class M>
  struct MemberOf<M C::*> {
    using Class = C;
  };

  template <auto Member>
  static Component* AccessMember(Cog* cog) {
    using Class = typename MemberOf<decltype(Member)>::Class;
    return &(static_cast<Class*>(cog)->*Member);
  }
};

// The creators of every cog type by name, filled during static initialisation.
std::map<std::string, CogCreator*>& CreatorMap();

// Fills in the operations every cog class has in the same form.
template <class Derived, class Base = PlainCog>
class CogOf : public Base {
 public:
  using Base::CallFunction;
  // Whose stream form comes first in this class's (WriteCogFields).
  using BaseCog = Base;

  static CogClass& Class() {
    static CogClass type;
    return type;
  }

  const char* GetTypeName() const override { return Class().mTypeName.c_str(); }
  Component* GetComponent(uint32_t compId) override { return Class().mComponents.Find(this, compId); }
  void CallFunction(std::string name, Param& block) override {
    Class().mFunctions.Call(this, name, block);
  }
  void Setup(uint32_t value) override {
    Class().mComponents.SetOwnerAll(this);
    this->Init(value);
  }
};

void RegisterCogType(const std::string& name, CogCreator* creator);

// One static object per cog class: registers the type name and its creator
// and runs the class's Register function.
template <class T>
class CogTypeRegistrar {
 public:
  explicit CogTypeRegistrar(const char* typeName) {
    CogClass& type = T::Class();
    type.mTypeName = typeName;
    RegisterCogType(typeName, &mCreator);
    T::Register(type);
  }

 private:
  CogCreatorOf<T> mCreator;
};
