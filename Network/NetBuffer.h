#pragma once
// A message payload: 512 bytes with a length and a read position. Numbers
// are appended and read as little-endian values. A read past the length or
// an append past 512 bytes fails and changes nothing; the caller then drops
// the message it was reading or building.

#include <cstdint>
#include <string>

class NetBuffer {
 public:
  static constexpr uint32_t kCapacity = 512;

  NetBuffer() = default;
  // Copies the used bytes; the copy reads from the start.
  NetBuffer(const NetBuffer& other);
  NetBuffer& operator=(const NetBuffer& other);

  bool AppendBytes(const void* bytes, uint32_t count);
  bool AppendU32(uint32_t value);
  bool AppendI32(int32_t value);

  bool ReadBytes(void* bytes, uint32_t count);
  bool ReadU32(uint32_t& value);
  bool ReadI32(int32_t& value);
  bool ReadByte(uint8_t& value);
  // The characters up to a NUL (the NUL is consumed too); fails when no NUL
  // lies before the length.
  bool ReadString(std::string& text);

  // The unread bytes as a buffer of their own.
  NetBuffer Rest() const;
  // Zeroes the used bytes; length and read position 0.
  void Clear();

  const uint8_t* Data() const { return mData; }
  uint32_t Length() const { return mLength; }
  uint32_t ReadPosition() const { return mRead; }
  uint32_t Remaining() const { return mLength - mRead; }

 private:
  uint8_t mData[kCapacity] = {};
  uint32_t mLength = 0;
  uint32_t mRead = 0;
};
