#pragma once
// The compact binary form of cogs and components: the same members as the
// XML form, in the same order, as little-endian bytes with no names, tags or
// padding. Strings are a u32 length and their bytes.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "zaxel/ZaxelMath.h"

class PositionalCog;

static_assert(std::endian::native == std::endian::little, "binary forms are little-endian");

class BinaryStream {
 public:
  // An output stream.
  BinaryStream() = default;
  // An input stream over the given bytes.
  explicit BinaryStream(std::string bytes) : mData(std::move(bytes)), mWriting(false) {}

  bool IsWriting() const { return mWriting; }
  bool Failed() const { return mFailed; }
  const std::string& Data() const { return mData; }
  size_t Remaining() const { return mData.size() - mRead; }

  void WriteBytes(const void* bytes, size_t count);
  // Reading past the end fails the stream; the bytes not read are left as
  // they were.
  void ReadBytes(void* bytes, size_t count);

  template <class T>
    requires std::is_trivially_copyable_v<T>
  void Write(const T& value) {
    WriteBytes(&value, sizeof(T));
  }
  template <class T>
    requires std::is_trivially_copyable_v<T>
  void Read(T& value) {
    ReadBytes(&value, sizeof(T));
  }

  void WriteString(const std::string& text);
  // The length is checked against the bytes left: a longer one fails.
  void ReadString(std::string& text);
  void WriteStringList(const std::vector<std::string>& list);
  void ReadStringList(std::vector<std::string>& list);
  // x, y, z, then w last.
  void WriteQuaternion(const Quaternion& q);
  void ReadQuaternion(Quaternion& q);
  void WriteVectorList(const std::vector<Vector3>& list);
  void ReadVectorList(std::vector<Vector3>& list);
  // The 40-byte block: Position, Velocity, Orientation (x, y, z, w).
  void WritePositional(const PositionalCog& cog);
  void ReadPositional(PositionalCog& cog);
  // The cog header is the type name; reading drops it.
  void ReadCogHeader();

  void PushScope(uint32_t value) { mScopes.push_back(value); }
  void PopScope() {
    if (!mScopes.empty()) mScopes.pop_back();
  }

 private:
  std::string mData;
  size_t mRead = 0;
  bool mWriting = true;
  bool mFailed = false;
  std::vector<uint32_t> mScopes;
};
