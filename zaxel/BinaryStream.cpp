/*
 * Appends values to a byte string, or copies them out of it from a read position that only moves
 * forward. The first failure sticks: WriteBytes and ReadBytes then do nothing more, so a caller
 * can make a run of calls and ask Failed once at the end. Using a stream in the wrong direction
 * fails it too.
 */
#include "zaxel/BinaryStream.h"

#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

void BinaryStream::WriteBytes(const void* bytes, size_t count) {
  if (mFailed || !mWriting) {
    mFailed = true;
    return;
  }
  mData.append(static_cast<const char*>(bytes), count);
}

void BinaryStream::ReadBytes(void* bytes, size_t count) {
  if (mFailed || mWriting || count > Remaining()) {
    mFailed = true;
    return;
  }
  std::memcpy(bytes, mData.data() + mRead, count);
  mRead += count;
}

void BinaryStream::WriteString(const std::string& text) {
  Write(static_cast<uint32_t>(text.size()));
  WriteBytes(text.data(), text.size());
}

void BinaryStream::ReadString(std::string& text) {
  uint32_t length = 0;
  Read(length);
  if (mFailed) return;
  // Checked before the resize, so a damaged length cannot ask for a huge buffer.
  if (length > Remaining()) {
    mFailed = true;
    return;
  }
  text.resize(length);
  ReadBytes(text.data(), length);
}

void BinaryStream::WriteStringList(const std::vector<std::string>& list) {
  Write(static_cast<uint32_t>(list.size()));
  for (const std::string& item : list) WriteString(item);
}

// With 20 bytes left after the count, 5 strings pass the check and 6 fail before the resize. A
// string that fails later leaves the list at its new size.
void BinaryStream::ReadStringList(std::vector<std::string>& list) {
  uint32_t count = 0;
  Read(count);
  // Every string takes at least its 4-byte length.
  if (mFailed || count > Remaining() / 4) {
    mFailed = true;
    return;
  }
  list.resize(count);
  for (std::string& item : list) ReadString(item);
}

void BinaryStream::WriteQuaternion(const Quaternion& q) {
  Write(q.x);
  Write(q.y);
  Write(q.z);
  Write(q.w);
}

void BinaryStream::ReadQuaternion(Quaternion& q) {
  Read(q.x);
  Read(q.y);
  Read(q.z);
  Read(q.w);
}

void BinaryStream::WriteVectorList(const std::vector<Vector3>& list) {
  Write(static_cast<uint32_t>(list.size()));
  for (const Vector3& v : list) Write(v);
}

void BinaryStream::ReadVectorList(std::vector<Vector3>& list) {
  uint32_t count = 0;
  Read(count);
  // Dividing the bytes left, instead of multiplying the count, cannot overflow.
  if (mFailed || count > Remaining() / sizeof(Vector3)) {
    mFailed = true;
    return;
  }
  list.resize(count);
  for (Vector3& v : list) Read(v);
}

void BinaryStream::WritePositional(const PositionalCog& cog) {
  // Fields is one non-const member for both directions, hence the cast.
  WriteFields(*this, const_cast<PositionalCog&>(cog));
}

void BinaryStream::ReadPositional(PositionalCog& cog) { ReadFields(*this, cog); }

// Reads the name only to move past it: "Plosion" takes 4 + 7 = 11 bytes.
void BinaryStream::ReadCogHeader() {
  std::string name;
  ReadString(name);
}
