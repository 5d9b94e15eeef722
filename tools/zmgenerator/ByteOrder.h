/*
 * Converts between numbers and little-endian bytes by shifting, so the result doesn't depend on
 * the machine's byte order or on the alignment of the pointer; the caller makes sure enough bytes
 * are there.
 */
#pragma once
// Little-endian reads and writes of the fixed-width fields of chunk files.

#include <bit>
#include <cstdint>
#include <string>

namespace bytes {

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t ReadU32(const uint8_t* p) {
  // Each byte is widened before its shift, since a byte of 0x80 or more moved up by 24 would not
  // fit a signed int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline float ReadF32(const uint8_t* p) { return std::bit_cast<float>(ReadU32(p)); }

inline void AppendU16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

inline void AppendU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

inline void AppendF32(std::string& out, float value) { AppendU32(out, std::bit_cast<uint32_t>(value)); }

}  // namespace bytes
