#pragma once
// The Text Stream component (CompID 31): while its owner has switched it on,
// key presses become a line of text. Each typed character and each frame
// with Back down sends "UpdateText" to the owner, which reads GetText.
// While any stream takes keys, control maps pass only Escape, Return and
// the mouse buttons.

#include <cstdint>
#include <string>

#include "zaxel/Component.h"

class TextStreamComp : public Component {
 public:
  static constexpr uint32_t kCompID = 31;
  static constexpr uint32_t kVersion = 0;

  TextStreamComp() = default;
  ~TextStreamComp() override;
  TextStreamComp(const TextStreamComp&) = delete;
  TextStreamComp& operator=(const TextStreamComp&) = delete;

  // The streams hold only the component header.
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Stores the owner and joins the IO module.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Text Stream"; }

  void AttachToIO();
  // Starts taking keys with an empty text.
  void BeginInput();
  // Stops taking keys; the text stays.
  void EndInput() { mActive = false; }
  bool IsInputActive() const { return mActive; }
  std::string GetText() const { return mText; }

  // The per-frame step the IO module runs: false when not taking keys.
  bool UpdateText();

 private:
  // The lowest key code down that types a character, or -1.
  static int32_t FindTypedKey(const uint8_t* keys);
  void SendUpdate();

  bool mActive = false;
  bool mKeyLatch = false;
  char mLastChar = 0;
  std::string mText;
};
