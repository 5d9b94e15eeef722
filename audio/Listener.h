#pragma once
// The ear of 3D sound: the audio module follows the owner of the one active
// listener and hands its position and motion to the sound library.

#include <cstdint>

#include "zaxel/Component.h"

class Listener : public Component {
 public:
  static constexpr uint32_t kCompID = 22;

  ~Listener() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Activates the listener if it was read active.
  void SetOwner(Cog* owner) override;
  // "Listener 1" while active, "Listener 0" otherwise.
  const char* GetTypeName() const override;

  // Asks the audio module to follow this listener.
  void Activate();
  bool IsActive() const { return mIsActive; }
  void SetActive(bool active) { mIsActive = active; }

 private:
  bool mIsActive = false;
};
