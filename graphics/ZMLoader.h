#pragma once
// The reader of ZMF files (meshes, skeletons, keyframe animations): the
// loader the model, skeleton and animation managers hand to Acquire. It
// keeps no state; every load reads its own file.
//
// A ZMF file is a sequence of little-endian chunks: u32 Mark, u32 Size, then
// Size bytes of body. Everything read is checked before it is used: each
// chunk and each count against the chunk's Size and the bytes left, every
// vertex index against the vertex count, at most four influences per
// vertex, parent indices against the bone or node list, at most 65535
// vertices and 21845 faces per sub-mesh (the 16-bit edge-quad mesh). A file
// that breaks a rule ends the process with a fatal message naming it.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Skeleton.h"
#include "graphics/ZMModel.h"

class ZMLoader : public AssetLoader<ZMModel>,
                 public AssetLoader<Skeleton>,
                 public AssetLoader<Animation> {
 public:
  static constexpr uint32_t kHeaderChunk = 1;
  static constexpr uint32_t kMeshInfoChunk = 2;
  static constexpr uint32_t kSubMeshChunk = 3;
  static constexpr uint32_t kVertexIndexChunk = 4;
  static constexpr uint32_t kPositionIndexChunk = 5;
  static constexpr uint32_t kVertexChunk = 6;
  static constexpr uint32_t kAnimationChunk = 7;
  static constexpr uint32_t kClipChunk = 8;
  static constexpr uint32_t kSkeletonChunk = 9;
  static constexpr uint32_t kInfluenceChunk = 10;
  static constexpr uint32_t kBoundsChunk = 11;

  static constexpr uint32_t kHierarchicalMesh = 1;
  static constexpr uint32_t kSkinnedMesh = 2;

  static constexpr uint32_t kMaxVertices = 65535;
  static constexpr uint32_t kMaxFaces = 21845;

  void LoadFile(ZMModel*& place, const std::string& fileName) override {
    LoadMesh(place, fileName);
  }
  void LoadFile(Skeleton*& place, const std::string& fileName) override {
    LoadSkeleton(place, fileName);
  }
  void LoadFile(Animation*& place, const std::string& fileName) override {
    LoadAnimation(place, fileName);
  }

  // Reads and finalizes the model on the graphics module's device.
  void LoadMesh(ZMModel*& place, const std::string& fileName);
  void LoadSkeleton(Skeleton*& place, const std::string& fileName);
  void LoadAnimation(Animation*& place, const std::string& fileName);

  // The parsers over bytes in memory (the name is for messages). They fill
  // the asset's arrays; ReadMesh does not finalize.
  static void ReadMesh(const std::vector<uint8_t>& bytes, const std::string& name, ZMModel& model);
  static void ReadSkeleton(const std::vector<uint8_t>& bytes, const std::string& name,
                           Skeleton& skeleton);
  static void ReadAnimation(const std::vector<uint8_t>& bytes, const std::string& name,
                            Animation& animation);
};
