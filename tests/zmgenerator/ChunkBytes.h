#pragma once
// Builds the bytes of chunk files (3DS and ZM) for tests and fixtures.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/zmgenerator/ByteOrder.h"

namespace chunkbytes {

inline std::string U16(uint16_t value) {
  std::string out;
  bytes::AppendU16(out, value);
  return out;
}

inline std::string U32(uint32_t value) {
  std::string out;
  bytes::AppendU32(out, value);
  return out;
}

inline std::string F32(float value) {
  std::string out;
  bytes::AppendF32(out, value);
  return out;
}

// A chunk whose length field is given explicitly (to build broken files).
inline std::string ChunkWithLength(uint16_t id, uint32_t length, const std::string& body) {
  return U16(id) + U32(length) + body;
}

inline std::string Chunk(uint16_t id, const std::string& body) {
  return ChunkWithLength(id, static_cast<uint32_t>(body.size() + 6), body);
}

// A vertex list in the file's axes.
inline std::string Vertices(const std::vector<std::array<float, 3>>& points) {
  std::string body = U16(static_cast<uint16_t>(points.size()));
  for (const auto& p : points) body += F32(p[0]) + F32(p[1]) + F32(p[2]);
  return Chunk(0x4110, body);
}

inline std::string Faces(const std::vector<std::array<uint16_t, 3>>& faces, const std::string& subChunks = "") {
  std::string body = U16(static_cast<uint16_t>(faces.size()));
  for (const auto& f : faces) body += U16(f[0]) + U16(f[1]) + U16(f[2]) + U16(7);
  return Chunk(0x4120, body + subChunks);
}

inline std::string TriMesh(const std::string& body) { return Chunk(0x4100, body); }

inline std::string Object(const std::string& name, const std::string& body) {
  return Chunk(0x4000, name + std::string(1, '\0') + body);
}

inline std::string Editor(const std::string& body) { return Chunk(0x3D3D, body); }

inline std::string Main(const std::string& body) { return Chunk(0x4D4D, body); }

// The order chunk of a ZM file.
inline std::string Order(const std::vector<int>& order) {
  std::string body = U32(static_cast<uint32_t>(order.size()));
  for (int index : order) body += U32(static_cast<uint32_t>(index));
  return Chunk(0x4E4E, body);
}

// A 3DS file of one object: (0,0,0), (1,0,0), (0,2,0) in the game's axes and
// the face (0, 1, 2). The file's axes are (x, -z, y) of the game's.
inline std::string OneTriangleFile() {
  return Main(Chunk(0x0002, U32(3)) +
              Editor(Object("tri", TriMesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 2}}) + Faces({{0, 1, 2}})))));
}

}  // namespace chunkbytes
