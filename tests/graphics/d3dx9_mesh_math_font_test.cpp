// D3DX math conventions, meshes with adjacency and tangents, fonts.

#include <cmath>
#include <cstring>

#include "graphics/DeviceFixture.h"

namespace test {
namespace {

// Checks D3DX matrix conventions, then meshes and fonts on a device. The math test needs no
// device: it transforms known points and compares them, mostly within this absolute tolerance.
// Mesh tests build vertices and indices in memory, copy them through locked buffers, in most cases
// with Make, and inspect adjacency, tangents or drawn pixels. The font test measures a text first
// and uses that size to sort the lit pixels of a second text into inside and outside.
constexpr float kTolerance = 1e-5f;

// The point is taken with w = 1 and the result divided by its w, so projected depths can be
// compared directly.
D3DXVECTOR3 Transform(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

TEST(D3DXMath, LeftHandedRowVectorConventions) {
  D3DXMATRIX view, projection, rotation, inverse;
  D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  EXPECT_NEAR(Transform({0, 0, 0}, view).z, 5.0f, kTolerance);  // in front: +z
  EXPECT_NEAR(Transform({1, 0, 0}, view).x, 1.0f, kTolerance);  // +x stays right

  // Depth runs from 0 at the near plane, z = 2, to 1 at the far plane, z = 50.
  D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.5f, 2.0f, 50.0f);
  EXPECT_NEAR(Transform({0, 0, 2}, projection).z, 0.0f, kTolerance);
  EXPECT_NEAR(Transform({0, 0, 50}, projection).z, 1.0f, kTolerance);

  D3DXVECTOR3 yAxis(0, 1, 0);
  // A positive quarter turn about +y takes +x to -z under these conventions.
  D3DXMatrixRotationAxis(&rotation, &yAxis, float(M_PI) / 2.0f);
  D3DXVECTOR3 turned = Transform({1, 0, 0}, rotation);
  EXPECT_NEAR(turned.x, 0.0f, kTolerance);
  EXPECT_NEAR(turned.z, -1.0f, kTolerance);

  // A x B applies A first.
  D3DXMATRIX move, both;
  D3DXMatrixTranslation(&move, 10, 0, 0);
  D3DXMatrixMultiply(&both, &rotation, &move);
  // The rotation gives (0, 0, -1) and the move then makes x 10. In the other order the point would
  // go to (11, 0, 0) first and end with x = 0.
  EXPECT_NEAR(Transform({1, 0, 0}, both).x, 10.0f, kTolerance);

  ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &view), nullptr);
  D3DXMATRIX product = view * inverse;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, kTolerance);
  }
  D3DXMATRIX singular;
  std::memset(singular.m, 0, sizeof(singular.m));
  // A matrix without an inverse is reported by a null return.
  EXPECT_EQ(D3DXMatrixInverse(&inverse, nullptr, &singular), nullptr);

  D3DXVECTOR4 point(1, 2, 3, 1), moved;
  D3DXVec4Transform(&moved, &point, &move);
  EXPECT_FLOAT_EQ(moved.x, 11.0f);
  EXPECT_FLOAT_EQ(moved.w, 1.0f);

  D3DXMATRIX transformation;
  D3DXVECTOR3 scale(2, 3, 4), translation(1, 1, 1);
  D3DXMatrixTransformation(&transformation, nullptr, nullptr, &scale, nullptr, nullptr,
                           &translation);
  // The null arguments leave out scaling centre, scaling rotation and rotation. Scale comes before
  // translation: x is 1 * 2 + 1 = 3 and z is 1 * 4 + 1 = 5, where the reverse order would give 4
  // and 8.
  D3DXVECTOR3 result = Transform({1, 1, 1}, transformation);
  EXPECT_FLOAT_EQ(result.x, 3.0f);
  EXPECT_FLOAT_EQ(result.z, 5.0f);
}

// The field order must match the byte offsets in kMeshLayout: 0, 12, 24, 32 and 44. Make copies
// these structs as raw bytes.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  float tx, ty, tz;
  float bx, by, bz;
};

const D3DVERTEXELEMENT9 kMeshLayout[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TANGENT, 0},
    {0, 44, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_BINORMAL, 0},
    D3DDECL_END,
};

class MeshTest : public DeviceTest {
 protected:
  // Builds a mesh from a triangle list, three indices per face; the caller releases it. The
  // layout's stride must not exceed sizeof(MeshVertex), or the copy would read past a vertex.
  ID3DXMesh* Make(const std::vector<MeshVertex>& vertices, const std::vector<uint16_t>& indices,
                  const D3DVERTEXELEMENT9* layout = kMeshLayout) {
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateMesh(uint32_t(indices.size() / 3), uint32_t(vertices.size()),
                             D3DXMESH_MANAGED, layout, device, &mesh),
              D3D_OK);
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    // Each vertex is the front part of a MeshVertex, as long as the layout.
    uint32_t stride = mesh->GetNumBytesPerVertex();
    for (size_t i = 0; i < vertices.size(); ++i) {
      std::memcpy(static_cast<uint8_t*>(data) + i * stride, &vertices[i], stride);
    }
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    // Two bytes per index, as the mesh is created without the 32-bit index option.
    std::memcpy(data, indices.data(), indices.size() * 2);
    mesh->UnlockIndexBuffer();
    return mesh;
  }
};

// A unit cube with four vertices per side (corners repeated), 12 faces.
void Cube(std::vector<MeshVertex>* vertices, std::vector<uint16_t>* indices) {
  const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int side = 0; side < 6; ++side) {
    // Sides come in pairs per axis, the positive one first. Side 2 has axis 1 and sign 1, so y is
    // fixed at 1 while u = 2 and v = 0 span the square.
    int axis = side / 2;
    float sign = n[side][axis];
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    // Each side adds four vertices of its own, so its indices start from the count so far; the
    // cube ends with 24 vertices and 36 indices.
    uint16_t base = uint16_t(vertices->size());
    for (int corner = 0; corner < 4; ++corner) {
      float p[3];
      p[axis] = sign;
      // Bit 0 of corner picks the end along u and bit 1 the end along v. Corners 1 and 2 are thus
      // opposite, and the two triangles share that diagonal.
      p[u] = (corner & 1) ? 1.0f : -1.0f;
      p[v] = (corner & 2) ? 1.0f : -1.0f;
      vertices->push_back({p[0], p[1], p[2], n[side][0], n[side][1], n[side][2], 0, 0, 0, 0, 0,
                           0, 0, 0});
    }
    for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices->push_back(uint16_t(base + i));
  }
}

TEST_F(MeshTest, AdjacencyJoinsFacesThroughRepeatedCorners) {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
  Cube(&vertices, &indices);
  ID3DXMesh* mesh = Make(vertices, indices);
  std::vector<uint32_t> adjacency(indices.size());
  // Sides share no indices, so their faces can be joined only by position, within 0.01. The result
  // has one entry per edge, three per face.
  ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency.data()), D3D_OK);
  for (size_t i = 0; i < adjacency.size(); ++i) {
    // The cube is closed, so each edge needs a neighbour, and it must not be the edge's own face,
    // i / 3.
    EXPECT_NE(adjacency[i], kNoNeighbour) << "edge " << i;
    EXPECT_NE(adjacency[i], i / 3) << "edge " << i;
  }
  mesh->Release();

  ID3DXMesh* single = Make({vertices[0], vertices[1], vertices[2]}, {0, 1, 2});
  uint32_t lone[3];
  single->GenerateAdjacency(0.01f, lone);
  EXPECT_EQ(lone[0], kNoNeighbour);
  EXPECT_EQ(lone[2], kNoNeighbour);
  single->Release();
}

TEST_F(MeshTest, TangentsFollowTextureUAndBinormalsTextureV) {
  // A quad in the x-y plane facing -z: u grows with x, v grows downwards.
  std::vector<MeshVertex> quad = {
      {-1, 1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, -1, 1, 0, 0, 0, 0, 0, 0, 0},
      {-1, -1, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0}, {1, -1, 0, 0, 0, -1, 1, 1, 0, 0, 0, 0, 0, 0}};
  ID3DXMesh* mesh = Make(quad, {0, 1, 2, 2, 1, 3});
  ASSERT_EQ(D3DXComputeTangent(mesh, 0, 0, 0, 1, nullptr), D3D_OK);
  void* data = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  const MeshVertex* v = static_cast<const MeshVertex*>(data);
  // Vertex 3 is the bottom right corner. u rises with x, giving a tangent of +x, and v rises as y
  // falls, giving a binormal of -y.
  EXPECT_NEAR(v[3].tx, 1.0f, kTolerance);
  EXPECT_NEAR(v[3].ty, 0.0f, kTolerance);
  EXPECT_NEAR(v[3].by, -1.0f, kTolerance);
  mesh->UnlockVertexBuffer();
  mesh->Release();

  // TEXCOORD stays at offset 24 although the normal is not declared, so the 32-byte vertex is
  // still the front part of a MeshVertex.
  const D3DVERTEXELEMENT9 noTangents[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
      {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END,
  };
  ID3DXMesh* plain = Make(quad, {0, 1, 2}, noTangents);
  EXPECT_TRUE(FAILED(D3DXComputeTangent(plain, 0, 0, 0, 1, nullptr)));
  plain->Release();
}

TEST_F(MeshTest, DrawSubsetDrawsWithTheMeshLayout) {
  const D3DVERTEXELEMENT9 screen[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
      D3DDECL_END,
  };
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateMesh(2, 4, D3DXMESH_MANAGED, screen, device, &mesh), D3D_OK);
  EXPECT_EQ(mesh->GetNumBytesPerVertex(), 16u);
  // Already in screen space: -0.5 to 9.5 covers pixels 0 to 9, so (5, 5) is inside and (12, 5) is
  // not.
  float corners[4][4] = {{-0.5f, -0.5f, 0.5f, 1}, {9.5f, -0.5f, 0.5f, 1}, {-0.5f, 9.5f, 0.5f, 1},
                         {9.5f, 9.5f, 0.5f, 1}};
  uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  void* data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  std::memcpy(data, corners, sizeof(corners));
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(0, &data);
  std::memcpy(data, indices, sizeof(indices));
  mesh->UnlockIndexBuffer();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // No attribute ids were written, so both faces are expected in subset 0.
  ASSERT_EQ(mesh->DrawSubset(0), D3D_OK);
  EXPECT_EQ(Pixel(5, 5), 0xFFFFFFFFu);  // no colour input: white
  EXPECT_EQ(Pixel(12, 5), 0xFF000000u);
  mesh->Release();
}

TEST_F(DeviceTest, FontDrawsInsideItsRectangleAndMeasures) {
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFontA(device, 12, 0, 700, 0, 0, 1, 0, 0, 0, "Verdana", &font), D3D_OK);
  EXPECT_FALSE(font->GetFontFile().empty());
  win32::RECT measure{0, 0, 1000, 1000};
  // DT_CALCRECT only measures: it draws nothing and writes the text's extent into the rectangle. A
  // length of -1 means the text is null-terminated.
  int height = font->DrawTextA(nullptr, "Hello", -1, &measure, DT_CALCRECT, 0xFFFFFFFF);
  EXPECT_EQ(height, font->GetLineHeight());
  EXPECT_GT(measure.right, 10);

  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // Starting at (4, 4) leaves room to notice pixels too far left or too high. DT_NOCLIP means the
  // placement, not clipping, has to keep the text inside.
  win32::RECT box{4, 4, 1000, 1000};
  EXPECT_EQ(font->DrawTextA(nullptr, "Hi", -1, &box, DT_WORDBREAK | DT_NOCLIP, 0xFFFFFFFF),
            height);
  std::vector<uint32_t> pixels = ReadBack();
  int lit = 0, outside = 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      // Pixels below half brightness, such as faint glyph edges, count as unlit.
      if (Green(pixels[y * kWidth + x]) < 128) continue;
      // The measuring rectangle began at 0, so its right is a width. It was taken from "Hello",
      // which leaves spare room beside the shorter "Hi".
      bool inside = x >= 4 && x < 4 + uint32_t(measure.right) && y >= 4 && y < 4 + uint32_t(height);
      (inside ? lit : outside) += 1;
    }
  }
  // Without this lower bound a font that draws nothing would pass the outside check.
  EXPECT_GT(lit, 10);
  EXPECT_EQ(outside, 0);
  font->Release();
}

}  // namespace
}  // namespace test
