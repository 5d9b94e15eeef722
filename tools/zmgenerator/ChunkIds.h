#pragma once
// Chunk ids of the 3DS files the tool reads and the ZM files it writes.

#include <cstdint>

namespace chunk_id {

constexpr uint16_t kMain = 0x4D4D;
constexpr uint16_t kVersion = 0x0002;
constexpr uint16_t kEditor = 0x3D3D;
constexpr uint16_t kObject = 0x4000;
constexpr uint16_t kTriangleMesh = 0x4100;
constexpr uint16_t kVertexList = 0x4110;
constexpr uint16_t kFaceList = 0x4120;
constexpr uint16_t kFaceMaterial = 0x4130;
constexpr uint16_t kTexCoords = 0x4140;
constexpr uint16_t kVertexOrder = 0x4E4E;

}  // namespace chunk_id

// Every chunk starts with a u16 id and a u32 length that counts these 6 bytes.
constexpr uint32_t kChunkHeaderSize = 6;
