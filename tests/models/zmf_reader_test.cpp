// The ZMF reader: every model file the build writes reads back into the
// same arrays, and damaged files end with the reader's fatal message, which
// names the file, instead of a wild read, a huge allocation or an endless walk.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "graphics/ZMLoader.h"
#include "models/ModelTestSupport.h"
#include "support/EngineHost.h"
#include "tools/assetgen/ModelLibrary.h"

namespace test {
namespace {

// Tests ZMLoader from two sides: staged files are read back and compared with the zmf structures
// that describe them, and buffers built in memory are damaged and must stop the reader. ReadStaged
// fetches the bytes, one of ReadMesh, ReadSkeleton and ReadAnimation fills an object from them,
// and ExpectSameMesh and ExpectSameKey compare it with its source. The damage cases share one
// parameterized test driven by kDamages, whose edits rely on the exact layout of the buffers they
// start from. A staged file that cannot be opened fails the test, but the reader is still handed
// the empty bytes.
std::vector<uint8_t> ReadStaged(const std::string& path) {
  std::ifstream file(std::string(QV_GAME_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>());
}

// The comparison is exact, without a tolerance, because a key is stored and loaded but never
// recomputed. Components are matched by index, so a reader that swapped two of them would fail
// here.
void ExpectSameKey(const zmf::Key& written, const KeyFrame& read) {
  EXPECT_EQ(written.time, read.time);
  EXPECT_EQ(Vector3(written.position[0], written.position[1], written.position[2]), read.position);
  EXPECT_EQ(Quaternion(written.rotation[0], written.rotation[1], written.rotation[2],
                       written.rotation[3]),
            read.rotation);
}

void ExpectSameMesh(const zmf::Mesh& written, const ZMModel& read) {
  EXPECT_EQ(read.hierarchical, written.type == zmf::kHierarchical);
  EXPECT_EQ(read.skinned, written.type == zmf::kSkinned);
  EXPECT_EQ(read.radius, written.radius);
  EXPECT_EQ(read.minCorner,
            Vector3(written.minCorner[0], written.minCorner[1], written.minCorner[2]));
  EXPECT_EQ(read.maxCorner,
            Vector3(written.maxCorner[0], written.maxCorner[1], written.maxCorner[2]));
  // The loop runs to the reader's count but also indexes the written sub-meshes, so the two counts
  // must agree before it starts.
  ASSERT_EQ(read.SubMeshCount(), written.subMeshes.size());
  for (uint32_t s = 0; s < read.SubMeshCount(); ++s) {
    const zmf::SubMesh& w = written.subMeshes[s];
    const SubMesh& r = read.GetSubMesh(s);
    EXPECT_EQ(r.parent, w.parent);
    EXPECT_EQ(r.faceCount, w.indices.size() / 3);
    EXPECT_EQ(r.vertexIndices, w.indices);
    EXPECT_EQ(r.positionIndices, w.positionIndices);
    ASSERT_EQ(r.sourceVertices.size(), w.vertices.size());
    // Vertices are compared as raw memory at 32 bytes each, so both vertex types must keep that
    // size and field order. The size check above keeps memcmp inside both arrays.
    EXPECT_EQ(std::memcmp(r.sourceVertices.data(), w.vertices.data(), w.vertices.size() * 32), 0);
    EXPECT_EQ(r.influencesPerVertex, w.influencesPerVertex);
    ASSERT_EQ(r.influences.size(), w.influences.size());
    // Without influences both vectors are empty and data() may be null, which memcmp must not be
    // given even for a length of zero.
    if (!w.influences.empty()) {
      EXPECT_EQ(std::memcmp(r.influences.data(), w.influences.data(), w.influences.size() * 8), 0);
    }
  }
  // Meshes of the other types are done at this point; the checks below require a node clip.
  if (!read.hierarchical) return;
  ASSERT_NE(read.GetNodeClip(), nullptr);
  EXPECT_EQ(read.GetNodeClip()->length, written.poseLength);
  ASSERT_EQ(read.GetNodeClip()->tracks.size(), written.nodePose.size());
  for (size_t k = 0; k < written.nodePose.size(); ++k) {
    // The pose is held as a clip with a single key per track, and track k belongs to the written
    // pose of node k.
    ASSERT_EQ(read.GetNodeClip()->tracks[k].keys.size(), 1u);
    ExpectSameKey(written.nodePose[k], read.GetNodeClip()->tracks[k].keys[0]);
  }
}

TEST(ZmfRoundTrip, EveryStagedModelReadsBackIntoTheArraysItWasWrittenFrom) {
  ThrowingAsserts asserts;
  std::vector<zmf::ModelFile> files = zmf::GameModels();
  // With no models the loop would run zero times and the test would pass without reading anything.
  ASSERT_FALSE(files.empty());
  for (const zmf::ModelFile& file : files) {
    // The comparison helpers do not print a path, so this trace is what ties their failures to a
    // file.
    SCOPED_TRACE(file.path);
    std::vector<uint8_t> bytes = ReadStaged(file.path);
    if (file.kind == zmf::ModelFile::kMesh) {
      ZMModel model;
      ZMLoader::ReadMesh(bytes, file.path, model);
      ExpectSameMesh(file.mesh, model);
    } else if (file.kind == zmf::ModelFile::kSkeleton) {
      Skeleton skeleton;
      ZMLoader::ReadSkeleton(bytes, file.path, skeleton);
      ASSERT_EQ(skeleton.mRecords.size(), file.bones.size());
      for (size_t i = 0; i < file.bones.size(); ++i) {
        EXPECT_EQ(skeleton.mRecords[i].parent, file.bones[i].parent);
        // The offset matrix is compared as 64 raw bytes, so a transposed or rounded matrix counts
        // as a difference.
        EXPECT_EQ(std::memcmp(skeleton.mRecords[i].matrix, file.bones[i].offset, 64), 0);
      }
    } else {
      Animation animation;
      ZMLoader::ReadAnimation(bytes, file.path, animation);
      ASSERT_EQ(animation.ClipCount(), file.clips.size());
      for (uint32_t c = 0; c < animation.ClipCount(); ++c) {
        const Clip& clip = animation.GetClip(c);
        EXPECT_EQ(clip.length, file.clips[c].length);
        // Speed is not compared with the written clip: after loading it must be 1 whatever the
        // file holds.
        EXPECT_EQ(clip.speed, 1.0f);
        ASSERT_EQ(clip.tracks.size(), file.clips[c].tracks.size());
        for (size_t t = 0; t < clip.tracks.size(); ++t) {
          ASSERT_EQ(clip.tracks[t].keys.size(), file.clips[c].tracks[t].size());
          for (size_t k = 0; k < clip.tracks[t].keys.size(); ++k) {
            ExpectSameKey(file.clips[c].tracks[t][k], clip.tracks[t].keys[k]);
          }
        }
      }
    }
  }
}

// The shapes the data promises: the viewer's snake has the nine nodes the
// reach walks, the queens the three parts the bone animator moves, the
// base two clips, and every mesh is closed so its shadow volume is.
TEST(ZmfRoundTrip, ModelsHaveThePartsTheirUsersNeed) {
  ThrowingAsserts asserts;
  // Builds the model list again on each call and returns a copy, so the result outlives the list.
  // An unknown path records a failure and yields an empty ModelFile, on which the size checks
  // below fail instead of reading out of range.
  auto find = [](const std::string& path) {
    for (zmf::ModelFile& file : zmf::GameModels()) {
      if (file.path == path) return file;
    }
    ADD_FAILURE() << path;
    return zmf::ModelFile{};
  };
  EXPECT_GE(find("Models/Snake.ZMF").mesh.subMeshes.size(), 9u);
  for (const char* queen : {"Models/QueenAgr.ZMF", "Models/QueenDef.ZMF", "Models/QueenInt.ZMF"}) {
    EXPECT_EQ(find(queen).mesh.type, zmf::kHierarchical) << queen;
    EXPECT_GE(find(queen).mesh.subMeshes.size(), 4u) << queen;
  }
  EXPECT_EQ(find("Models/BaseAnim.ZMF").clips.size(), 2u);
  for (const zmf::ModelFile& file : zmf::GameModels()) {
    for (const zmf::SubMesh& s : file.mesh.subMeshes) {
      // Counts how many faces touch each edge of one sub-mesh. Edges are keyed by position index,
      // not vertex index, so vertices that are split but share a position index still meet at the
      // same edge.
      std::map<std::pair<uint16_t, uint16_t>, int> edges;
      for (size_t f = 0; f < s.positionIndices.size(); f += 3) {
        for (int i = 0; i < 3; ++i) {
          // The remainder closes the triangle: positions 4, 5, 6 give the pairs 4-5, 5-6 and 6-4.
          // The smaller index goes first in the key, so the neighbouring face, which may run the
          // edge the other way, adds to the same entry.
          uint16_t a = s.positionIndices[f + i], b = s.positionIndices[f + (i + 1) % 3];
          ++edges[{std::min(a, b), std::max(a, b)}];
        }
      }
      for (const auto& [edge, faces] : edges) {
        // A border edge has one face and fails; two faces pass, and so do four where two closed
        // parts touch along an edge.
        EXPECT_EQ(faces % 2, 0) << file.path << " edge " << edge.first << "-" << edge.second;
      }
    }
  }
}

// One way to spoil a good buffer. The kind selects both the buffer to start from and the reader to
// call, the function edits the bytes in place, and the message is a fragment that the fatal text
// must contain.
struct Damage {
  // Also becomes the test's name once other characters are turned into underscores, so names must
  // still differ after that.
  const char* name;
  enum Kind { kMesh, kSkeleton, kAnimation } kind;
  std::function<void(std::vector<uint8_t>&)> damage;
  const char* message;
};

// Builds a chain in which bone 1 hangs on bone 0 and bone 2 on bone 1. Valid parents are therefore
// 0 to 2, which makes 3 the first bad one in the damage table. A bone record takes 68 bytes, a
// 4-byte parent and a 64-byte matrix, after the 4-byte bone count.
std::vector<uint8_t> SkeletonBytes() {
  std::vector<zmf::Bone> bones(3);
  bones[1].parent = 0;
  bones[2].parent = 1;
  std::string error;
  return Bytes(zmf::WriteSkeleton(bones, &error));
}

// Writes the same clip twice. Its first track has two keys and its second has one; the damage that
// empties the second track computes its offsets from these numbers, so change them together.
std::vector<uint8_t> AnimationBytes() {
  zmf::Clip clip;
  clip.length = 1.0f;
  clip.tracks = {{zmf::MakeKey(0, {0, 0, 0}), zmf::MakeKey(1, {1, 0, 0})}, {zmf::MakeKey(0, {})}};
  std::string error;
  return Bytes(zmf::WriteAnimation({clip, clip}, &error));
}

// Offsets within a chunk: its header is 8 bytes.
constexpr size_t kBody = 8;

// A chunk starts with its type at offset 0 and the size of its body at offset 4, and the body
// follows at kBody. The size leaves out the header: 0xFFFFFFF8 plus 8 is exactly 4 GiB, which
// becomes 0 in 32 bits, so a reader adding in 32 bits would think the chunk fits. Each edit aims
// at one check, named by its message fragment.
const Damage kDamages[] = {
    {"empty file", Damage::kMesh, [](auto& b) { b.clear(); }, "the file ends before a chunk"},
    {"truncated in the vertices", Damage::kMesh, [](auto& b) { b.resize(ChunkAt(b, 6) + 40); },
     "runs past the end of the file"},
    {"size wrapping past 4 GiB", Damage::kMesh,
     [](auto& b) { Put32(b, ChunkAt(b, 11) + 4, 0xFFFFFFF8u); }, "runs past the end of the file"},
    {"chunk out of place", Damage::kMesh, [](auto& b) { Put32(b, ChunkAt(b, 2), 12); },
     "Not Valid Chunk Type"},
    {"huge sub-mesh count", Damage::kMesh,
     [](auto& b) { Put32(b, ChunkAt(b, 2) + kBody, 0xFFFFFFFFu); }, "sub-meshes cannot fit"},
    {"huge face count", Damage::kMesh,
     [](auto& b) { Put32(b, ChunkAt(b, 3) + kBody + 4, 0x40000000u); }, "faces"},
    {"index count not three per face", Damage::kMesh,
     [](auto& b) { Put32(b, ChunkAt(b, 3) + kBody + 4, 11); }, "is not three per face"},
    {"huge vertex count", Damage::kMesh,
     [](auto& b) { Put32(b, ChunkAt(b, 6) + kBody, 0x7FFFFFFFu); }, "does not fit in its chunk"},
    {"vertex index past the vertices", Damage::kMesh,
     [](auto& b) {
       // The two bytes form the little-endian index 0xEA60, or 60000, far beyond the vertices of a
       // box.
       b[ChunkAt(b, 4) + kBody + 4] = 0x60;
       b[ChunkAt(b, 4) + kBody + 5] = 0xEA;
     },
     "is past its"},
    {"five influences per vertex", Damage::kMesh,
     [](auto& b) { Put32(b, ChunkAt(b, 10) + kBody + 4, 5); }, "influences per vertex"},
    {"parent node out of range", Damage::kMesh,
     [](auto& b) { Put32(b, ChunkAt(b, 3, 1) + kBody, 7); }, "names parent node 7"},
    {"node records cut off", Damage::kMesh,
     [](auto& b) {
       // Chunk 8 now declares a 12-byte body, and the file is cut 20 bytes after that body. The
       // declared size still fits in the file, so the reader gets as far as the node records, but
       // 20 bytes cannot hold a 32-byte key.
       size_t clip = ChunkAt(b, 8);
       Put32(b, clip + 4, 12);
       b.resize(clip + kBody + 12 + 20);
     },
     "ends within the node records"},
    {"no skeleton chunk", Damage::kSkeleton, [](auto& b) { Put32(b, ChunkAt(b, 9), 5); },
     "could not find skel"},
    {"a chunk too long to skip before the bones", Damage::kSkeleton,
     [](auto& b) {
       // The bones' chunk becomes one the reader must skip, with the largest possible size. In 32
       // bits, the 8-byte header plus 0xFFFFFFFF wraps to 7, which would put the walk back inside
       // this same header.
       size_t at = ChunkAt(b, 9);
       Put32(b, at, 4);
       Put32(b, at + 4, 0xFFFFFFFFu);
     },
     "could not find skel"},
    {"huge bone count", Damage::kSkeleton,
     [](auto& b) { Put32(b, ChunkAt(b, 9) + kBody, 0x10000000u); }, "does not fit in its chunk"},
    {"bone parent out of range", Damage::kSkeleton,
     [](auto& b) { Put32(b, ChunkAt(b, 9) + kBody + 4 + 68, 3); }, "names parent 3"},
    {"no animation chunk", Damage::kAnimation, [](auto& b) { b.resize(ChunkAt(b, 7)); },
     "could not find animation"},
    {"huge clip count", Damage::kAnimation,
     [](auto& b) { Put32(b, ChunkAt(b, 7) + kBody, 0xFFFFFFF0u); }, "clips cannot fit"},
    {"huge key count", Damage::kAnimation,
     [](auto& b) { Put32(b, ChunkAt(b, 8) + kBody + 12, 0x40000000u); }, "key count"},
    {"a track without keys", Damage::kAnimation,
     [](auto& b) {
       size_t clip = ChunkAt(b, 8);
       // Steps over the header, the 12 leading bytes of the body, the first track's key count and
       // its two 32-byte keys: 8 + 12 + 4 + 64 puts the second track's count 88 bytes into the
       // chunk.
       size_t secondTrack = clip + kBody + 12 + 4 + 2 * 32;
       Put32(b, secondTrack, 0);
       // Removes the one key that followed the count, so whatever comes next sits where a track
       // without keys would leave it.
       b.erase(b.begin() + long(secondTrack + 4), b.begin() + long(secondTrack + 4 + 32));
       // The body lost 32 bytes, so its size drops by the same amount; otherwise the wrong size
       // could be reported in place of the empty track.
       Put32(b, clip + 4, Get32(b, clip + 4) - 32);
     },
     "has no keys"},
};

class HostileZmf : public ::testing::TestWithParam<Damage> {};

TEST_P(HostileZmf, EndsWithTheFatalMessage) {
  const Damage& damage = GetParam();
  // The mesh is hierarchical because some cases edit chunk 8, which a rigid mesh does not have.
  std::vector<uint8_t> bytes = damage.kind == Damage::kMesh
                                   ? MeshBytes(BoxMesh(zmf::kHierarchical, 2))
                               : damage.kind == Damage::kSkeleton ? SkeletonBytes()
                                                                  : AnimationBytes();
  damage.damage(bytes);
  // The object being filled is local to the callback, so the checks afterwards see the error and
  // no half-read model.
  FatalError error = ExpectFatal([&] {
    if (damage.kind == Damage::kMesh) {
      ZMModel model;
      ZMLoader::ReadMesh(bytes, "damaged.zmf", model);
    } else if (damage.kind == Damage::kSkeleton) {
      Skeleton skeleton;
      ZMLoader::ReadSkeleton(bytes, "damaged.zmf", skeleton);
    } else {
      Animation animation;
      ZMLoader::ReadAnimation(bytes, "damaged.zmf", animation);
    }
  });
  // A fragment is searched for, not the whole text, so the counts and offsets in a message may
  // change without breaking the test.
  EXPECT_NE(error.message.find(damage.message), std::string::npos) << error.message;
  EXPECT_NE(error.message.find("damaged.zmf"), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(Damaged, HostileZmf, ::testing::ValuesIn(kDamages), [](const auto& info) {
  std::string name = info.param.name;
  // Test names may hold letters, digits and underscores, so "empty file" becomes "empty_file". The
  // cast matters because isalnum is undefined for a negative char.
  for (char& c : name) c = std::isalnum(uint8_t(c)) ? c : '_';
  return name;
});

// Chunks the reader does not want are skipped by their Size: in front of
// the bones, in front of the clips, and one of Size 0 (which still moves
// the walk on by its header).
TEST(ZmfReader, SkipsOtherChunksBeforeTheBonesAndTheClips) {
  ThrowingAsserts asserts;
  // Two chunks in 19 bytes: type 42 with size 3 and the body 1, 2, 3, then type 99 with size 0 and
  // no body.
  std::vector<uint8_t> extra = {42, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 99, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> skeleton = SkeletonBytes();
  skeleton.insert(skeleton.begin() + long(ChunkAt(skeleton, 9)), extra.begin(), extra.end());
  Skeleton bones;
  ZMLoader::ReadSkeleton(skeleton, "extra.zmf", bones);
  ASSERT_EQ(bones.BoneCount(), 3u);
  ASSERT_EQ(bones.Roots().size(), 1u);
  // Compares addresses: the child link must lead to the skeleton's own bone, not to an equal copy.
  EXPECT_EQ(bones.GetBone(0).children.front(), &bones.GetBone(1));

  std::vector<uint8_t> animation = AnimationBytes();
  animation.insert(animation.begin() + long(ChunkAt(animation, 7)), extra.begin(), extra.end());
  Animation clips;
  ZMLoader::ReadAnimation(animation, "extra.zmf", clips);
  ASSERT_EQ(clips.ClipCount(), 2u);
  // Reads the last key of the first track in the second clip, so the walk must have stayed aligned
  // after the skipped chunks.
  EXPECT_EQ(clips.GetClip(1).tracks[0].keys[1].position, Vector3(1, 0, 0));
}

// In a mesh the clip length is the second number of chunk 8; a rigid mesh
// has no chunks 7 and 8 and the reader does not look for them.
TEST(ZmfReader, NodePoseLengthIsTheSecondNumberAndRigidMeshesHaveNoPose) {
  ThrowingAsserts asserts;
  zmf::Mesh hierarchical = BoxMesh(zmf::kHierarchical, 2);
  // A length other than 1 keeps it distinct from the speed, which is checked to be 1 below.
  hierarchical.poseLength = 2.5f;
  ZMModel model;
  ZMLoader::ReadMesh(MeshBytes(hierarchical), "pose.zmf", model);
  ASSERT_NE(model.GetNodeClip(), nullptr);
  EXPECT_EQ(model.GetNodeClip()->length, 2.5f);
  EXPECT_EQ(model.GetNodeClip()->speed, 1.0f);

  std::vector<uint8_t> rigid = MeshBytes(BoxMesh());
  // Confirms that the chunk really is absent, so the null clip below follows from the file and not
  // from a reader that ignored a pose.
  EXPECT_EQ(ChunkAt(rigid, 7), std::string::npos);
  ZMModel plain;
  ZMLoader::ReadMesh(rigid, "plain.zmf", plain);
  EXPECT_EQ(plain.GetNodeClip(), nullptr);
  EXPECT_FALSE(plain.hierarchical || plain.skinned);
}

}  // namespace
}  // namespace test
