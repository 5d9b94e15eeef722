/*
 * Turns meshes, skeletons and animation clips into the bytes of ZMF files. Each writer checks its
 * data before it creates any output, so a broken rule gives an empty string and never half a file.
 * The output is a header chunk followed by a flat run of chunks, each closed before the next one
 * starts. Mesh bounds are written as they stand in the mesh, so ComputeBounds has to run after the
 * last vertex change and before WriteMesh.
 */
#include "tools/assetgen/ZmfWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace zmf {
namespace {

constexpr uint32_t kFormatVersion = 1;
enum FileKind : uint32_t { kMeshFile = 1, kSkeletonFile = 2, kAnimationFile = 3 };
enum ChunkId : uint32_t {
  kHeader = 1,
  kMeshInfo = 2,
  kSubMeshInfo = 3,
  kVertexIndices = 4,
  kPositionIndices = 5,
  kVertices = 6,
  kAnimation = 7,
  kClip = 8,
  kSkeleton = 9,
  kInfluences = 10,
  kBounds = 11,
};
constexpr uint32_t kMaxVertices = 65535;
// Three indices per face make 21845 * 3 = 65535 indices at most.
constexpr uint32_t kMaxFaces = 21845;
constexpr uint32_t kMaxInfluences = 4;

// Vertex, Influence and Bone are copied to the file as raw memory, so a new field or any padding
// would change the format. These sizes are the sums of the 4-byte fields, such as 4 + 16 * 4 = 68
// for a bone.
static_assert(sizeof(Vertex) == 32);
static_assert(sizeof(Influence) == 8);
static_assert(sizeof(Key) == 32);
static_assert(sizeof(Bone) == 68);

// Collects the file's bytes in order. A chunk is written as Begin, its fields, then End with the
// value Begin returned.
class Bytes {
 public:
  void U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) mOut.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  void F32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    U32(bits);
  }
  void U16(uint16_t value) {
    mOut.push_back(static_cast<char>(value & 0xFF));
    mOut.push_back(static_cast<char>(value >> 8));
  }
  // The records are laid out as the file's: little-endian fields without
  // padding (this tool runs on little-endian machines only).
  template <class T>
  void Records(const std::vector<T>& records) {
    if (records.empty()) return;
    mOut.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
  }
  void Key(const zmf::Key& key) {
    F32(key.time);
    for (float f : key.position) F32(f);
    for (float f : key.rotation) F32(f);
  }
  // A chunk header whose Size is filled in by End.
  size_t Begin(uint32_t id) {
    U32(id);
    // An offset, not a pointer: the string may move its storage as the body grows.
    size_t at = mOut.size();
    U32(0);
    return at;
  }
  void End(size_t at) {
    // The size leaves out the id and the size field itself. For the header chunk at is 4 and the
    // output ends at 16, so the size is 16 - 4 - 4 = 8.
    uint32_t size = static_cast<uint32_t>(mOut.size() - at - 4);
    for (int i = 0; i < 4; ++i) mOut[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  std::string Take() { return std::move(mOut); }

 private:
  std::string mOut;
};

static_assert(std::endian::native == std::endian::little);

void WriteHeader(Bytes& out, FileKind kind) {
  size_t at = out.Begin(kHeader);
  out.U32(kFormatVersion);
  out.U32(kind);
  out.End(at);
}

// Returns false so that a check can report and leave in one statement; error may be null when the
// caller doesn't want the reason.
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

bool CheckSubMesh(const SubMesh& s, size_t index, const Mesh& mesh, std::string* error) {
  std::string name = "sub-mesh " + std::to_string(index) + ": ";
  size_t faces = s.indices.size() / 3;
  // The division rounds down, so 7 indices would pass as 2 faces without the remainder test.
  if (s.indices.size() % 3 != 0 || faces == 0) return Fail(error, name + "not whole faces");
  if (faces > kMaxFaces) return Fail(error, name + "too many faces");
  if (s.positionIndices.size() != s.indices.size()) return Fail(error, name + "position indices");
  if (s.vertices.empty() || s.vertices.size() > kMaxVertices) return Fail(error, name + "vertices");
  // Only the drawing indices are compared with the vertex list; for positionIndices just the count
  // is checked.
  for (uint16_t i : s.indices) {
    if (i >= s.vertices.size()) return Fail(error, name + "index past the vertices");
  }
  if (s.influencesPerVertex > kMaxInfluences) return Fail(error, name + "too many influences");
  // A rigid sub-mesh has 0 influences per vertex, so its list must be empty. With 10 vertices and
  // 2 per vertex it must hold exactly 20, unused slots included.
  if (s.influences.size() != s.vertices.size() * s.influencesPerVertex) {
    return Fail(error, name + "influence count");
  }
  // Parents matter only in a hierarchical mesh, where they index subMeshes; kNoParent marks a
  // root.
  if (mesh.type == kHierarchical && s.parent != kNoParent && s.parent >= mesh.subMeshes.size()) {
    return Fail(error, name + "parent past the nodes");
  }
  return true;
}

}  // namespace

void ComputeBounds(Mesh& mesh) {
  // The first vertex sets both corners, so old bounds or the zero defaults can't widen the box.
  // Without any vertices the corners stay as they were.
  bool first = true;
  for (const SubMesh& s : mesh.subMeshes) {
    for (const Vertex& v : s.vertices) {
      const float p[3] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k) {
        mesh.minCorner[k] = first ? p[k] : std::min(mesh.minCorner[k], p[k]);
        mesh.maxCorner[k] = first ? p[k] : std::max(mesh.maxCorner[k], p[k]);
      }
      first = false;
    }
  }
  // Half the longest side of the box, not the distance to a corner: a box of 2 x 4 x 1 gives a
  // radius of 2.
  float extent = 0.0f;
  for (int k = 0; k < 3; ++k) extent = std::max(extent, mesh.maxCorner[k] - mesh.minCorner[k]);
  mesh.radius = 0.5f * extent;
}

std::string WriteMesh(const Mesh& mesh, std::string* error) {
  if (mesh.type == kStatic && mesh.subMeshes.size() != 1) {
    Fail(error, "a static mesh is one sub-mesh");
    return {};
  }
  for (size_t i = 0; i < mesh.subMeshes.size(); ++i) {
    if (!CheckSubMesh(mesh.subMeshes[i], i, mesh, error)) return {};
  }
  if (mesh.type == kHierarchical && mesh.nodePose.size() != mesh.subMeshes.size()) {
    Fail(error, "one pose key per node");
    return {};
  }
  Bytes out;
  WriteHeader(out, kMeshFile);
  size_t at = out.Begin(kBounds);
  out.F32(mesh.radius);
  for (float f : mesh.minCorner) out.F32(f);
  for (float f : mesh.maxCorner) out.F32(f);
  out.End(at);
  at = out.Begin(kMeshInfo);
  out.U32(static_cast<uint32_t>(mesh.subMeshes.size()));
  out.U32(mesh.type);
  out.End(at);
  for (const SubMesh& s : mesh.subMeshes) {
    at = out.Begin(kSubMeshInfo);
    out.U32(s.parent);
    out.U32(static_cast<uint32_t>(s.indices.size() / 3));
    out.End(at);
    // Both lists share one layout, a count and then 16-bit indices, and differ only in the chunk
    // id.
    for (auto [id, list] :
         {std::pair{kVertexIndices, &s.indices}, std::pair{kPositionIndices, &s.positionIndices}}) {
      at = out.Begin(id);
      out.U32(static_cast<uint32_t>(list->size()));
      for (uint16_t i : *list) out.U16(i);
      out.End(at);
    }
    at = out.Begin(kVertices);
    out.U32(static_cast<uint32_t>(s.vertices.size()));
    out.Records(s.vertices);
    out.End(at);
    // Written for rigid sub-meshes too, with 0 per vertex and no records.
    at = out.Begin(kInfluences);
    out.U32(static_cast<uint32_t>(s.vertices.size()));  // informative only
    out.U32(s.influencesPerVertex);
    out.Records(s.influences);
    out.End(at);
  }
  if (mesh.type == kHierarchical) {
    at = out.Begin(kAnimation);
    out.U32(1);
    out.End(at);
    at = out.Begin(kClip);
    out.F32(0.0f);
    out.F32(mesh.poseLength);
    out.U32(static_cast<uint32_t>(mesh.nodePose.size()));
    // Each node gets a track of a single key, in the order of subMeshes.
    for (const Key& key : mesh.nodePose) {
      out.U32(1);
      out.Key(key);
    }
    out.End(at);
  }
  return out.Take();
}

// Bones refer to their parents by position in the list, so reordering them means renumbering the
// parents.
std::string WriteSkeleton(const std::vector<Bone>& bones, std::string* error) {
  for (size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].parent != kNoParent && bones[i].parent >= bones.size()) {
      Fail(error, "bone " + std::to_string(i) + ": parent past the bones");
      return {};
    }
  }
  Bytes out;
  WriteHeader(out, kSkeletonFile);
  size_t at = out.Begin(kSkeleton);
  out.U32(static_cast<uint32_t>(bones.size()));
  out.Records(bones);
  out.End(at);
  return out.Take();
}

std::string WriteAnimation(const std::vector<Clip>& clips, std::string* error) {
  for (size_t c = 0; c < clips.size(); ++c) {
    // A clip without tracks passes; a track that is there needs at least one key.
    for (const auto& track : clips[c].tracks) {
      if (track.empty()) {
        Fail(error, "clip " + std::to_string(c) + ": a track without keys");
        return {};
      }
    }
  }
  Bytes out;
  WriteHeader(out, kAnimationFile);
  // This chunk holds only the number of clips. The clips follow it as chunks of their own, not
  // nested inside.
  size_t at = out.Begin(kAnimation);
  out.U32(static_cast<uint32_t>(clips.size()));
  out.End(at);
  for (const Clip& clip : clips) {
    at = out.Begin(kClip);
    out.F32(clip.length);
    out.F32(1.0f);  // speed; the reader takes 1.0 whatever is here
    out.U32(static_cast<uint32_t>(clip.tracks.size()));
    for (const auto& track : clip.tracks) {
      out.U32(static_cast<uint32_t>(track.size()));
      for (const Key& key : track) out.Key(key);
    }
    out.End(at);
  }
  return out.Take();
}

}  // namespace zmf
