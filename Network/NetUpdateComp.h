#pragma once
// Object updates: a unit that the server keeps in step on the clients holds
// a NetUpdateComp (component 72) and implements NetUpdateInterface, which
// fills its update packet and applies a received one. The component
// registers the interface with the network module under its owner's id.

#include <cstdint>

#include "Network/NetBuffer.h"
#include "zaxel/Component.h"

class NetUpdateInterface {
 public:
  virtual ~NetUpdateInterface() = default;
  // The object's current packet, in a buffer the object owns.
  virtual NetBuffer GetNetUpdate() = 0;
  // Applies a received packet, read from its read position. The packet comes
  // from the network: reads must check their results.
  virtual void SetNetUpdate(NetBuffer& packet) = 0;
};

class NetUpdateComp : public Component {
 public:
  static constexpr uint32_t kCompID = 72;

  NetUpdateComp() = default;
  ~NetUpdateComp() override;
  NetUpdateComp(const NetUpdateComp&) = delete;
  NetUpdateComp& operator=(const NetUpdateComp&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "NetUpdateComp"; }

  // Keeps the interface and registers it (the unit's Init calls this).
  void SetNetUpdate(NetUpdateInterface* object);

  uint32_t GetOwnerID() const { return mOwnerID; }
  NetUpdateInterface* GetInterface() const { return mInterface; }

 private:
  uint32_t mOwnerID = 0;
  NetUpdateInterface* mInterface = nullptr;
  // Entered in the network module's table (SetNetUpdate).
  bool mJoined = false;
};
