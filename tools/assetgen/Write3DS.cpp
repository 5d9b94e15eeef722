/*
 * Builds a 3DS file in memory as nested chunks and leaves the bytes in a string. Each chunk is
 * finished before its parent wraps it, because the header in front holds the length of everything
 * inside. Encode3DS checks the counts first, so the list builders can narrow them to 16 bits
 * without loss.
 */
#include "tools/assetgen/Write3DS.h"

#include <bit>
#include <limits>

namespace {

constexpr uint16_t kMainChunk = 0x4D4D;
constexpr uint16_t kVersionChunk = 0x0002;
constexpr uint16_t kEditorChunk = 0x3D3D;
constexpr uint16_t kMeshVersionChunk = 0x3D3E;
constexpr uint16_t kObjectChunk = 0x4000;
constexpr uint16_t kTriangleMeshChunk = 0x4100;
constexpr uint16_t kVertexListChunk = 0x4110;
constexpr uint16_t kFaceListChunk = 0x4120;
constexpr uint32_t kFileVersion = 3;
constexpr uint16_t kFaceFlags = 7;  // all three edges visible
constexpr std::size_t kChunkHeaderSize = 6;

void AppendU16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void AppendU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the header as well as the body: the 4-byte version body gives 10.
std::string Chunk(uint16_t id, const std::string& body) {
  std::string chunk;
  AppendU16(chunk, id);
  AppendU32(chunk, static_cast<uint32_t>(body.size() + kChunkHeaderSize));
  return chunk + body;
}

std::string U32Body(uint32_t value) {
  std::string body;
  AppendU32(body, value);
  return body;
}

std::string VertexList(const ShapeMesh& mesh) {
  std::string body;
  AppendU16(body, static_cast<uint16_t>(mesh.vertices.size()));
  // A vertex (1, 2, 3) goes out as 1, -3, 2. Swapping y and z alone would mirror the shape; with
  // the minus sign it is a rotation, so the faces keep their winding.
  for (const auto& v : mesh.vertices) {
    // The file's z axis is up: file (x, y, z) = game (x, -z, y).
    for (float value : {v[0], -v[2], v[1]}) AppendU32(body, std::bit_cast<uint32_t>(value));
  }
  return Chunk(kVertexListChunk, body);
}

std::string FaceList(const ShapeMesh& mesh) {
  std::string body;
  AppendU16(body, static_cast<uint16_t>(mesh.faces.size()));
  // Four 16-bit values per face, the flags after the three corners, so 8 bytes each.
  for (const auto& face : mesh.faces) {
    for (uint16_t index : face) AppendU16(body, index);
    AppendU16(body, kFaceFlags);
  }
  return Chunk(kFaceListChunk, body);
}

}  // namespace

bool Encode3DS(const ShapeMesh& mesh, const std::string& objectName, std::string& file) {
  constexpr std::size_t kMaxCount = std::numeric_limits<uint16_t>::max();
  // A list's count field is 16 bits wide, so 65535 entries still fit. On failure file keeps its
  // old content.
  if (mesh.vertices.size() > kMaxCount || mesh.faces.size() > kMaxCount) return false;
  const std::string object =
      Chunk(kObjectChunk, objectName + std::string(1, '\0') +
                              Chunk(kTriangleMeshChunk, VertexList(mesh) + FaceList(mesh)));
  file = Chunk(kMainChunk, Chunk(kVersionChunk, U32Body(kFileVersion)) +
                               Chunk(kEditorChunk, Chunk(kMeshVersionChunk, U32Body(kFileVersion)) + object));
  return true;
}
