#pragma once
// Small ZMF files for the model tests, made with the same writer the game's
// data comes from, and a walk over their chunks to damage them on purpose.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/assetgen/MeshBuilder.h"
#include "tools/assetgen/ZmfWriter.h"

namespace test {

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A closed box of 12 faces in one static sub-mesh.
inline zmf::Mesh BoxMesh(zmf::MeshType type = zmf::kStatic, int parts = 1) {
  zmf::Mesh mesh;
  mesh.type = type;
  for (int i = 0; i < parts; ++i) {
    zmf::MeshBuilder builder;
    builder.AddBox({1, 1, 1}, zmf::At(0, 0, 0));
    zmf::SubMesh subMesh = builder.Build();
    subMesh.parent = i == 0 ? zmf::kNoParent : uint32_t(i - 1);
    mesh.subMeshes.push_back(subMesh);
    mesh.nodePose.push_back(zmf::MakeKey(0, {0, 0, i == 0 ? 0.0f : 2.0f}));
  }
  zmf::ComputeBounds(mesh);
  return mesh;
}

inline std::vector<uint8_t> MeshBytes(const zmf::Mesh& mesh) {
  std::string error;
  std::string bytes = zmf::WriteMesh(mesh, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  return Bytes(bytes);
}

inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t value) {
  std::memcpy(&b[at], &value, 4);
}

// The offset of the header of the nth chunk of that id, walking the file's
// top-level chunks one after another; npos when there is none.
inline size_t ChunkAt(const std::vector<uint8_t>& b, uint32_t id, int nth = 0) {
  for (size_t at = 0; at + 8 <= b.size(); at += 8 + Get32(b, at + 4)) {
    if (Get32(b, at) == id && nth-- == 0) return at;
  }
  return std::string::npos;
}

}  // namespace test
