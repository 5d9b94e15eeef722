#pragma once
// Typed values in binary streams, the counterparts of XMLValues.h: the bytes
// each kind of member takes, with no name (the name argument is there so a
// field list can hand the same call to either stream). Numbers are their
// little-endian bytes, a bool one byte (any other than 0 reads as true),
// strings and lists a u32 count first. Bytes that run out fail the stream;
// a number or bool then keeps its previous value. Other modules add
// overloads for their own types (found by argument-dependent lookup), next
// to their XML ones.

#include <cstdint>
#include <string>
#include <type_traits>

#include "zaxel/BinaryStream.h"
#include "zaxel/XMLValues.h"

class Component;

template <class T>
requires std::is_arithmetic_v<T>
void WriteValue(BinaryStream& stream, const char*, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    stream.Write(static_cast<uint8_t>(value ? 1 : 0));
  } else {
    stream.Write(value);
  }
}

template <class T>
requires std::is_arithmetic_v<T>
void ReadValue(BinaryStream& stream, const char*, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    uint8_t byte = value ? 1 : 0;
    stream.Read(byte);
    value = byte != 0;
  } else {
    stream.Read(value);
  }
}

void WriteValue(BinaryStream& stream, const char* name, const std::string& value);
void WriteValue(BinaryStream& stream, const char* name, const Vector3& value);
// x, y, z, then w.
void WriteValue(BinaryStream& stream, const char* name, const Quaternion& value);
// Red, green, blue, alpha.
void WriteValue(BinaryStream& stream, const char* name, const Color& value);
// Left, top, right, bottom.
void WriteValue(BinaryStream& stream, const char* name, const Rect& value);
void WriteValue(BinaryStream& stream, const char* name, const StringList& value);
void WriteValue(BinaryStream& stream, const char* name, const SizedList& value);
void WriteValue(BinaryStream& stream, const char* name, const Vector3List& value);
// A member component: its own binary form, header included.
void WriteValue(BinaryStream& stream, const char* name, const Component& value);

void ReadValue(BinaryStream& stream, const char* name, std::string& value);
void ReadValue(BinaryStream& stream, const char* name, Vector3& value);
void ReadValue(BinaryStream& stream, const char* name, Quaternion& value);
void ReadValue(BinaryStream& stream, const char* name, Color& value);
void ReadValue(BinaryStream& stream, const char* name, Rect& value);
void ReadValue(BinaryStream& stream, const char* name, StringList& value);
void ReadValue(BinaryStream& stream, const char* name, SizedList& value);
void ReadValue(BinaryStream& stream, const char* name, Vector3List& value);
void ReadValue(BinaryStream& stream, const char* name, Component& value);
