/*
 * Turns ZMF files into meshes, skeletons and animations. Each load reads the whole file into
 * memory, parses it through a ZMFReader into a new asset, and hands the asset to the caller's
 * pointer as the last step. The parsers share one pattern: step over the header chunk, check a
 * count against the bytes left, then fill the arrays. Chunks are read strictly in file order,
 * except that skeletons and animations first search for their main chunk. A mesh is also finalized
 * after parsing, which builds its device buffers.
 */
#include "graphics/ZMLoader.h"

#include <memory>

#include "graphics/GraphicsZaxel.h"
#include "graphics/ZMFReader.h"
#include "platform/win32/Files.h"
#include "zaxel/Assert.h"
#include "zaxel/Console.h"

namespace {

// File bytes are copied straight into these structs, so their sizes must match the records in the
// file; a new member or changed padding would shift every record after the first.
static_assert(sizeof(KeyFrame) == 32);
static_assert(sizeof(BoneRecord) == 68);

// These minimum sizes let a count be refused before anything is allocated for it: 1000 sub-meshes
// need at least 40000 bytes, and 1000 clips need 20000.
constexpr uint64_t kSubMeshMinBytes = 5 * 8;  // five chunk headers
constexpr uint64_t kClipMinBytes = 8 + 12;    // a header and three words
constexpr uint64_t kNodeRecordBytes = 4 + sizeof(KeyFrame);

// A file that cannot be read (missing, a folder, ...) is fatal; the console
// says why.
std::vector<uint8_t> ReadModelFile(const std::string& fileName) {
  win32::WholeFile file = win32::ReadWholeFile(fileName);
  if (!file) {
    GetConsole().AddLine(fileName + ": " + file.error);
    Assert("file.is_open()", "ZMLoader", 34, "Could not Find Model File " + fileName);
  }
  // The bytes are a member of a local, which a plain return would copy; the move hands over the
  // buffer instead.
  return std::move(file.bytes);
}

// Reading both words matters although their values are dropped: the next header is read from
// wherever the cursor stands.
void SkipHeaderChunk(ZMFReader& reader) {
  reader.ReadChunkHeader(ZMLoader::kHeaderChunk);
  reader.U32();
  reader.U32();
}

void ReadFaceIndices(ZMFReader& reader, uint32_t chunkId, uint32_t faces, const char* what,
                     std::vector<uint16_t>& out) {
  reader.ReadChunkHeader(chunkId);
  uint32_t count = reader.Count(sizeof(uint16_t), what);
  // Both index lists must hold three entries per face, so 12 faces need exactly 36. Later code
  // indexes them by face number times three without checking again.
  if (uint64_t(count) != uint64_t(faces) * 3) {
    reader.Fail("count == 3 * faces", std::string(what) + " count " + std::to_string(count) +
                                          " is not three per face (" + std::to_string(faces) +
                                          " faces)");
  }
  reader.Array(out, count);
}

// The chunks must follow in this order: sub-mesh, vertex indices, position indices, vertices,
// influences. The face count comes first because both index lists are checked against it, and the
// vertex count must be known before the influences can be sized.
void ReadSubMesh(ZMFReader& reader, SubMesh& subMesh, uint32_t meshType, uint32_t subMeshCount) {
  reader.ReadChunkHeader(ZMLoader::kSubMeshChunk);
  subMesh.parent = reader.U32();
  subMesh.faceCount = reader.U32();
  // 21845 faces make 65535 indices, the most a 16-bit value can count.
  if (subMesh.faceCount == 0 || subMesh.faceCount > ZMLoader::kMaxFaces) {
    reader.Fail("0 < faces <= 21845", "sub-mesh " + std::to_string(subMesh.number) + " has " +
                                          std::to_string(subMesh.faceCount) + " faces");
  }
  // Only a hierarchical mesh has its parents turned into bone links, so other mesh types may carry
  // any value here. kNoParent marks a root.
  if (meshType == ZMLoader::kHierarchicalMesh && subMesh.parent != kNoParent &&
      subMesh.parent >= subMeshCount) {
    reader.Fail("parent < submeshes", "sub-mesh " + std::to_string(subMesh.number) +
                                          " names parent node " + std::to_string(subMesh.parent));
  }
  ReadFaceIndices(reader, ZMLoader::kVertexIndexChunk, subMesh.faceCount, "vertex index",
                  subMesh.vertexIndices);
  subMesh.indexCount = static_cast<uint32_t>(subMesh.vertexIndices.size());
  ReadFaceIndices(reader, ZMLoader::kPositionIndexChunk, subMesh.faceCount, "position index",
                  subMesh.positionIndices);

  reader.ReadChunkHeader(ZMLoader::kVertexChunk);
  subMesh.vertexCount = reader.Count(sizeof(FileVertex), "vertex");
  if (subMesh.vertexCount == 0 || subMesh.vertexCount > ZMLoader::kMaxVertices) {
    reader.Fail("0 < vertices <= 65535", "sub-mesh " + std::to_string(subMesh.number) + " has " +
                                             std::to_string(subMesh.vertexCount) + " vertices");
  }
  reader.Array(subMesh.sourceVertices, subMesh.vertexCount);
  // The indices come before the vertices in the file, so they can be checked only now.
  // ComputeFaceNormals uses them directly as positions in sourceVertices.
  for (uint16_t index : subMesh.vertexIndices) {
    if (index >= subMesh.vertexCount) {
      reader.Fail("index < vertices", "vertex index " + std::to_string(index) + " of sub-mesh " +
                                          std::to_string(subMesh.number) + " is past its " +
                                          std::to_string(subMesh.vertexCount) + " vertices");
    }
  }

  reader.ReadChunkHeader(ZMLoader::kInfluenceChunk);
  reader.U32();
  subMesh.influencesPerVertex = reader.U32();
  // This cap also keeps the 32-bit product in the array read below from wrapping: 65535 vertices
  // times 4 is 262140. Zero influences are allowed and leave the array empty.
  if (subMesh.influencesPerVertex > SubMesh::kMaxInfluences) {
    reader.Fail("K <= 4",
                std::to_string(subMesh.influencesPerVertex) + " influences per vertex (at most 4)");
  }
  uint64_t influenceBytes =
      uint64_t(subMesh.vertexCount) * subMesh.influencesPerVertex * sizeof(Influence);
  if (influenceBytes > reader.Left()) reader.Fail("influences fit chunk", "influences do not fit");
  reader.Array(subMesh.influences, subMesh.vertexCount * subMesh.influencesPerVertex);
}

// Gives each sub-mesh one track with a single key. It must run after all sub-meshes are read,
// since their number sets both the track count and how many records are expected.
void ReadNodePose(ZMFReader& reader, ZMModel& model) {
  reader.ReadChunkHeader(ZMLoader::kAnimationChunk);
  reader.U32();
  Clip& clip = model.CreateNodeClip(model.SubMeshCount());
  reader.ReadChunkHeader(ZMLoader::kClipChunk);
  reader.F32();
  clip.length = reader.F32();
  reader.U32();
  // One record per node right behind the three words, inside the chunk or
  // not.
  reader.ReadToFileEnd();
  // A record is 36 bytes, a word and one KeyFrame, so 10 nodes need 360 bytes before the file
  // ends.
  if (uint64_t(model.SubMeshCount()) * kNodeRecordBytes > reader.Left()) {
    reader.Fail("node records fit", "the file ends within the node records");
  }
  for (Track& track : clip.tracks) {
    reader.U32();
    track.keys.resize(1);
    reader.Bytes(&track.keys[0], sizeof(KeyFrame));
  }
}

}  // namespace

void ZMLoader::ReadMesh(const std::vector<uint8_t>& bytes, const std::string& name,
                        ZMModel& model) {
  ZMFReader reader(bytes, name);
  model.fileName = name;
  SkipHeaderChunk(reader);
  reader.ReadChunkHeader(kBoundsChunk);
  model.radius = reader.F32();
  reader.Bytes(&model.minCorner, sizeof(Vector3));
  reader.Bytes(&model.maxCorner, sizeof(Vector3));
  reader.ReadChunkHeader(kMeshInfoChunk);
  uint32_t count = reader.U32();
  uint32_t meshType = reader.U32();
  // Checked against the file rather than the chunk, because the sub-meshes have headers of their
  // own and may lie behind this chunk's end.
  if (uint64_t(count) * kSubMeshMinBytes > reader.FileLeft()) {
    reader.Fail("submeshes fit file", std::to_string(count) + " sub-meshes cannot fit the file");
  }
  // The type is a single value, so at most one of the two flags is set; with neither, the mesh is
  // static.
  model.hierarchical = meshType == kHierarchicalMesh;
  model.skinned = meshType == kSkinnedMesh;
  for (uint32_t s = 0; s < count; ++s) {
    SubMesh& subMesh = model.AddSubMesh();
    subMesh.number = s;
    ReadSubMesh(reader, subMesh, meshType, count);
  }
  if (model.hierarchical) ReadNodePose(reader, model);
}

void ZMLoader::ReadSkeleton(const std::vector<uint8_t>& bytes, const std::string& name,
                            Skeleton& skeleton) {
  ZMFReader reader(bytes, name);
  SkipHeaderChunk(reader);
  ZMFReader::Chunk chunk;
  if (!reader.FindChunk(kSkeletonChunk, chunk)) {
    Assert("Bone.Mark!=0", "ZMLoader", 169, "could not find skel\nIn file " + name);
  }
  uint32_t bones = reader.Count(sizeof(BoneRecord), "bone");
  reader.Array(skeleton.mRecords, bones);
  // Parents are checked before BuildBones runs, so it sees only kNoParent or an index within the
  // list. With 20 bones the highest valid parent is 19.
  for (uint32_t i = 0; i < bones; ++i) {
    uint32_t parent = skeleton.mRecords[i].parent;
    if (parent != kNoParent && parent >= bones) {
      reader.Fail("parent < bones", "bone " + std::to_string(i) + " names parent " +
                                        std::to_string(parent) + " of " + std::to_string(bones));
    }
  }
  skeleton.BuildBones();
}

void ZMLoader::ReadAnimation(const std::vector<uint8_t>& bytes, const std::string& name,
                             Animation& animation) {
  ZMFReader reader(bytes, name);
  SkipHeaderChunk(reader);
  ZMFReader::Chunk chunk;
  if (!reader.FindChunk(kAnimationChunk, chunk)) {
    Assert("Animations.Mark!=0", "ZMLoader", 113, "could not find animation\nIn file " + name);
  }
  uint32_t clips = reader.U32();
  // A clip takes at least 20 bytes, so a count of 50 needs 1000 bytes left in the file.
  if (uint64_t(clips) * kClipMinBytes > reader.FileLeft()) {
    reader.Fail("clips fit file", std::to_string(clips) + " clips cannot fit the file");
  }
  for (uint32_t c = 0; c < clips; ++c) {
    Clip& clip = animation.AddClip();
    reader.ReadChunkHeader(kClipChunk);
    clip.length = reader.F32();
    reader.F32();
    clip.speed = 1.0f;
    // Each track starts with its own key count, so four bytes per track is the least the chunk
    // must still hold.
    uint32_t tracks = reader.Count(sizeof(uint32_t), "track");
    clip.tracks.resize(tracks);
    for (uint32_t t = 0; t < tracks; ++t) {
      uint32_t keys = reader.Count(sizeof(KeyFrame), "key");
      // A track without keys is refused, so each track of a loaded clip has at least a first key.
      if (keys == 0) {
        reader.Fail("keys > 0", "track " + std::to_string(t) + " of clip " + std::to_string(c) +
                                    " has no keys");
      }
      reader.Array(clip.tracks[t].keys, keys);
    }
  }
}

void ZMLoader::LoadMesh(ZMModel*& place, const std::string& fileName) {
  std::vector<uint8_t> bytes = ReadModelFile(fileName);
  GetConsole().AddLine("Loading Mesh " + fileName);
  auto model = std::make_unique<ZMModel>();
  ReadMesh(bytes, fileName, *model);
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  model->Finalize(graphics ? graphics->GetDevice() : nullptr);
  // Ownership passes to the caller only here, after parsing and finalizing, so the pointer never
  // shows a half-built model.
  place = model.release();
}

void ZMLoader::LoadSkeleton(Skeleton*& place, const std::string& fileName) {
  std::vector<uint8_t> bytes = ReadModelFile(fileName);
  GetConsole().AddLine("Loading Skeleton " + fileName);
  auto skeleton = std::make_unique<Skeleton>();
  ReadSkeleton(bytes, fileName, *skeleton);
  place = skeleton.release();
}

void ZMLoader::LoadAnimation(Animation*& place, const std::string& fileName) {
  std::vector<uint8_t> bytes = ReadModelFile(fileName);
  GetConsole().AddLine("Loading Animation " + fileName);
  auto animation = std::make_unique<Animation>();
  ReadAnimation(bytes, fileName, *animation);
  place = animation.release();
}
