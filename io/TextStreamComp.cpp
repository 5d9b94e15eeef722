/*
 * Turns the keys held down into text, one character at a time, by comparing the typing key of each
 * frame with the last one taken. SetOwner joins the IO module, but keys are ignored until
 * BeginInput. The result of UpdateText tells the module that the stream is taking keys, not that
 * the text changed.
 */
#include "io/TextStreamComp.h"

#include "io/IOZaxel.h"
#include "io/KeyNameTable.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

namespace {

constexpr uint8_t kDownBit = 0x80;
constexpr int32_t kBackCode = 14;
constexpr int32_t kLeftShiftCode = 42;
constexpr int32_t kRightShiftCode = 54;
constexpr int32_t kLastTypingCode = 254;

bool IsDown(const uint8_t* keys, int32_t code) { return (keys[code] & kDownBit) != 0; }

}  // namespace

TextStreamComp::~TextStreamComp() {
  if (IOZaxel* io = IOZaxel::Instance()) io->UnregisterTextStream(this);
}

template <class A>
void TextStreamComp::Fields(A&) {}

void TextStreamComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void TextStreamComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void TextStreamComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void TextStreamComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void TextStreamComp::SetOwner(Cog* owner) {
  mOwner = owner;
  AttachToIO();
}

void TextStreamComp::AttachToIO() {
  if (IOZaxel* io = IOZaxel::Instance()) io->RegisterTextStream(this);
  mActive = false;
  mKeyLatch = false;
  mLastChar = 0;
}

void TextStreamComp::BeginInput() {
  mActive = true;
  mText.clear();
}

// Keys that type nothing (shift, Return, the arrows ...) are passed over, so
// that shift with a letter types the capital letter; while only such keys
// are down, the stream counts no key as down.
int32_t TextStreamComp::FindTypedKey(const uint8_t* keys) {
  // The lowest code wins: with A (30) and S (31) both down, the result is 30.
  for (int32_t code = 0; code <= kLastTypingCode; ++code) {
    if (IsDown(keys, code) && KeyNameTable::GetCharacter(code) != 0) return code;
  }
  return -1;
}

bool TextStreamComp::UpdateText() {
  if (!mActive) return false;
  IOZaxel* io = IOZaxel::Instance();
  if (!io) return true;
  const uint8_t* keys = io->GetKeyState();
  bool shift = IsDown(keys, kLeftShiftCode) || IsDown(keys, kRightShiftCode);

  if (IsDown(keys, kBackCode)) {
    // The latch limits Back to one character per press. It is also set by a typing key held past
    // its first frame, and opens again once no typing key or Back is down or a new character is
    // taken.
    if (!mKeyLatch && !mText.empty()) mText.pop_back();
    mKeyLatch = true;
    SendUpdate();
    return true;
  }
  int32_t typed = FindTypedKey(keys);
  if (typed < 0) {
    // Forgetting the last character lets the same key type again, so a double letter needs one
    // frame with no typing key down in between.
    mLastChar = 0;
    mKeyLatch = false;
    return true;
  }
  char c = KeyNameTable::GetCharacter(typed);
  if (c == mLastChar) {
    mKeyLatch = true;
    return true;
  }
  // Stored before the change to a capital, so pressing shift while a letter is held does not type
  // it again.
  mLastChar = c;
  // Shift acts on letters alone: "a" becomes "A", while "1" stays "1".
  if (shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  mText += c;
  SendUpdate();
  mKeyLatch = false;
  return true;
}

void TextStreamComp::SendUpdate() {
  if (mOwner) mOwner->CallFunction("UpdateText");
}
