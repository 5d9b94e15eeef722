/*
 * Keeps a payload in a fixed array, with appends at the length and reads at a separate position.
 * The read position never passes the length, nor the length the capacity, so the unsigned
 * subtractions in the checks cannot wrap. Bytes beyond the length stay zero.
 */
#include "Network/NetBuffer.h"

#include <cstring>

NetBuffer::NetBuffer(const NetBuffer& other) : mLength(other.mLength) {
  std::memcpy(mData, other.mData, mLength);
}

NetBuffer& NetBuffer::operator=(const NetBuffer& other) {
  // Assigning a buffer to itself only rewinds it, as a copy from another buffer would.
  if (this == &other) {
    mRead = 0;
    return *this;
  }
  // Clears what a longer old content would leave behind the new length.
  if (other.mLength < mLength) std::memset(mData + other.mLength, 0, mLength - other.mLength);
  std::memcpy(mData, other.mData, other.mLength);
  mLength = other.mLength;
  mRead = 0;
  return *this;
}

bool NetBuffer::AppendBytes(const void* bytes, uint32_t count) {
  // With 500 bytes used, 12 more fit and 13 are refused.
  if (count > kCapacity - mLength) return false;
  if (count > 0) std::memcpy(mData + mLength, bytes, count);
  mLength += count;
  return true;
}

bool NetBuffer::AppendU32(uint32_t value) {
  // 0x01020304 is stored as 04 03 02 01, whatever the machine's own byte order.
  uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return AppendBytes(bytes, 4);
}

bool NetBuffer::AppendI32(int32_t value) { return AppendU32(static_cast<uint32_t>(value)); }

bool NetBuffer::ReadBytes(void* bytes, uint32_t count) {
  if (count > mLength - mRead) return false;
  if (count > 0) std::memcpy(bytes, mData + mRead, count);
  mRead += count;
  return true;
}

bool NetBuffer::ReadU32(uint32_t& value) {
  uint8_t bytes[4];
  if (!ReadBytes(bytes, 4)) return false;
  value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
          (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return true;
}

bool NetBuffer::ReadI32(int32_t& value) {
  uint32_t raw = 0;
  if (!ReadU32(raw)) return false;
  value = static_cast<int32_t>(raw);
  return true;
}

bool NetBuffer::ReadByte(uint8_t& value) { return ReadBytes(&value, 1); }

bool NetBuffer::ReadString(std::string& text) {
  const void* end = std::memchr(mData + mRead, 0, mLength - mRead);
  if (!end) return false;
  // For "ab" and its NUL at the read position, count is 2 and the position moves on by 3.
  uint32_t count = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - (mData + mRead));
  text.assign(reinterpret_cast<const char*>(mData + mRead), count);
  mRead += count + 1;
  return true;
}

NetBuffer NetBuffer::Rest() const {
  NetBuffer rest;
  rest.AppendBytes(mData + mRead, mLength - mRead);
  return rest;
}

void NetBuffer::Clear() {
  std::memset(mData, 0, mLength);
  mLength = 0;
  mRead = 0;
}
