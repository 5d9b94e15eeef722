/*
 * Gives each kind of member its bytes, either through the matching BinaryStream call or by
 * handling its parts one at a time. A reader takes the parts in the order its writer put them, so
 * the two must change together. No result is returned: a stream that runs out marks itself failed,
 * and the caller has to ask it.
 */
#include "zaxel/BinaryValues.h"

#include "zaxel/Component.h"

void WriteValue(BinaryStream& stream, const char*, const std::string& value) { stream.WriteString(value); }
void WriteValue(BinaryStream& stream, const char*, const Vector3& value) { stream.Write(value); }
void WriteValue(BinaryStream& stream, const char*, const Quaternion& value) { stream.WriteQuaternion(value); }

void WriteValue(BinaryStream& stream, const char*, const Color& value) {
  for (float channel : {value.r, value.g, value.b, value.a}) stream.Write(channel);
}

void WriteValue(BinaryStream& stream, const char*, const Rect& value) {
  for (int32_t side : {value.left, value.top, value.right, value.bottom}) stream.Write(side);
}

// Must give the same bytes as WriteStringList, because the reader for this type goes through
// ReadStringList.
void WriteValue(BinaryStream& stream, const char*, const StringList& value) {
  stream.Write(static_cast<uint32_t>(value.size()));
  for (const std::string& item : value) stream.WriteString(item);
}

void WriteValue(BinaryStream& stream, const char*, const SizedList& value) { stream.WriteStringList(value); }
void WriteValue(BinaryStream& stream, const char*, const Vector3List& value) {
  stream.WriteVectorList(value);
}

void WriteValue(BinaryStream& stream, const char*, const Component& value) {
  const_cast<Component&>(value).WriteBinary(stream);
}

void ReadValue(BinaryStream& stream, const char*, std::string& value) { stream.ReadString(value); }
void ReadValue(BinaryStream& stream, const char*, Vector3& value) { stream.Read(value); }
void ReadValue(BinaryStream& stream, const char*, Quaternion& value) { stream.ReadQuaternion(value); }

// With 8 bytes left, red and green change, blue and alpha keep their values and the stream fails.
void ReadValue(BinaryStream& stream, const char*, Color& value) {
  for (float* channel : {&value.r, &value.g, &value.b, &value.a}) stream.Read(*channel);
}

void ReadValue(BinaryStream& stream, const char*, Rect& value) {
  for (int32_t* side : {&value.left, &value.top, &value.right, &value.bottom}) stream.Read(*side);
}

void ReadValue(BinaryStream& stream, const char*, StringList& value) {
  // Read into a copy so that bytes running out part way leave the caller's list as it was; the
  // SizedList overload fills its list directly.
  SizedList items(value.begin(), value.end());
  stream.ReadStringList(items);
  if (!stream.Failed()) value.assign(items.begin(), items.end());
}

void ReadValue(BinaryStream& stream, const char*, SizedList& value) { stream.ReadStringList(value); }
void ReadValue(BinaryStream& stream, const char*, Vector3List& value) { stream.ReadVectorList(value); }
void ReadValue(BinaryStream& stream, const char*, Component& value) { value.ReadBinary(stream); }
