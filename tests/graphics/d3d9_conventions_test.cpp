// The conventions of the Direct3D layer that engine code relies on.

#include <cmath>
#include <cstring>
#include <fstream>

#include "graphics/DeviceFixture.h"

namespace test {
namespace {

// The alpha byte is FF in each colour because the tests compare whole read-back words, alpha
// included.
constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr D3DCOLOR kRed = 0xFFFF0000u;
constexpr D3DCOLOR kBlue = 0xFF0000FFu;
constexpr D3DCOLOR kGreen = 0xFF00FF00u;

TEST_F(DeviceTest, PreTransformedQuadCoversExactlyItsPixels) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
  FillRect(10, 10, 20, 20, kRed);
  std::vector<uint32_t> pixels = ReadBack();
  auto at = [&](int x, int y) { return pixels[size_t(y) * kWidth + size_t(x)]; };
  // The red probes are opposite corners of the filled square and the black ones lie one pixel
  // beyond its left, right, top and bottom edges, so a shift or a growth of a single pixel fails.
  EXPECT_EQ(at(10, 10), kRed);
  EXPECT_EQ(at(19, 19), kRed);
  EXPECT_EQ(at(9, 10), kBlack);
  EXPECT_EQ(at(20, 10), kBlack);
  EXPECT_EQ(at(10, 9), kBlack);
  EXPECT_EQ(at(10, 20), kBlack);
}

TEST_F(DeviceTest, ColoursAreArgbWordsInVerticesAndTexels) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
  // Pure blue shows a swap of the red and blue channels, which would read back as kRed.
  FillRect(0, 0, 8, 8, kBlue);

  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  auto* bytes = static_cast<uint8_t*>(locked.pBits);
  // The four texels are written as one run of 16 bytes, which relies on a row pitch of 8 for this
  // 2 by 2 level.
  for (int i = 0; i < 4; ++i) {
    // Memory order B, G, R, A: green.
    bytes[i * 4 + 0] = 0;
    bytes[i * 4 + 1] = 255;
    bytes[i * 4 + 2] = 0;
    bytes[i * 4 + 3] = 255;
  }
  texture->UnlockRect(0);
  // Covers pixels 16 to 23 across and 0 to 7 down, clear of the blue square. The vertices are
  // white because the default texture stage multiplies texel by diffuse colour, and white leaves
  // the texel unchanged.
  TexturedVertex quad[4] = {{15.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                            {23.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                            {15.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                            {23.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
  device->SetTexture(0, texture);
  device->SetFVF(kTexturedVertexFVF);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
  device->SetTexture(0, nullptr);
  texture->Release();

  std::vector<uint32_t> pixels = ReadBack();
  EXPECT_EQ(pixels[4 * kWidth + 4], kBlue);
  EXPECT_EQ(pixels[4 * kWidth + 20], kGreen);
}

TEST_F(DeviceTest, RenderTargetTextureReadsTheRightWayUp) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, 16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                              D3DPOOL_DEFAULT, &target),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* back = nullptr;
  target->GetSurfaceLevel(0, &surface);
  // Fetched before the switch, since afterwards render target 0 is the texture's surface. The call
  // adds a reference, which is released at the end of the test.
  device->GetRenderTarget(0, &back);
  ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
  D3DVIEWPORT9 viewport;
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 16u);  // the viewport follows the target
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0);
  FillRect(0, 0, 16, 8, kRed);  // the top half
  std::vector<uint32_t> texels = ReadSurface(surface);
  // The surface is read directly first, apart from the sampling check below, so a failure tells
  // whether drawing into the texture or sampling from it is upside down. Index 15 * 16 is the
  // first texel of the bottom row.
  EXPECT_EQ(texels[0], kRed);
  EXPECT_EQ(texels[15 * 16], kBlue);

  // The texture must stop being the render target before it is sampled. Setting the back buffer
  // again also returns the viewport to its full size, so the clear and the quad reach the whole 64
  // by 48 area.
  device->SetRenderTarget(0, back);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
  TexturedVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                            {kWidth - 0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                            {-0.5f, kHeight - 0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                            {kWidth - 0.5f, kHeight - 0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
  device->SetTexture(0, target);
  device->SetFVF(kTexturedVertexFVF);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
  device->SetTexture(0, nullptr);
  std::vector<uint32_t> pixels = ReadBack();
  // The 16 texel rows are stretched over 48 pixel rows. Row 2 samples at 2.5 / 48 * 16 = 0.83, in
  // the red top half, and row 45 at 45.5 / 48 * 16 = 15.17, in the blue bottom half.
  EXPECT_EQ(pixels[2 * kWidth + 32], kRed);
  EXPECT_EQ(pixels[(kHeight - 3) * kWidth + 32], kBlue);
  surface->Release();
  back->Release();
  target->Release();
}

// Holds no rhw, unlike the fixture's vertices, so the world, view and projection matrices apply.
// The member order and the 16-byte size must match D3DFVF_XYZ | D3DFVF_DIFFUSE.
struct WorldVertex {
  float x, y, z;
  D3DCOLOR color;
};

TEST_F(DeviceTest, RowVectorMatricesPlaceGeometryAsTheyTransformPoints) {
  D3DXMATRIX world, view, projection;
  D3DXMatrixTranslation(&world, 1.5f, 0.5f, 0.0f);
  D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 1.2f, float(kWidth) / float(kHeight), 1.0f, 100.0f);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
  const float s = 0.2f;
  // The strip starts top left, top right, bottom left, which is clockwise on screen, so the quad
  // survives the default culling of counter-clockwise faces.
  WorldVertex quad[4] = {{-s, s, 0, kGreen}, {s, s, 0, kGreen}, {-s, -s, 0, kGreen}, {s, -s, 0, kGreen}};
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex));

  // Where D3DX says the centre goes: v x World x View x Projection.
  D3DXMATRIX all = world * view * projection;
  D3DXVECTOR3 centre(0, 0, 0), projected;
  D3DXVec3TransformCoord(&projected, &centre, &all);
  // Maps -1..1 to pixels, with y negated because clip space points up while rows count down. Here
  // projected is about (0.329, 0.146), which gives px = 42 and py = 20.
  int px = int((projected.x + 1.0f) / 2.0f * kWidth);
  int py = int((1.0f - projected.y) / 2.0f * kHeight);
  ASSERT_GT(px, int(kWidth) / 2);  // right of centre
  ASSERT_LT(py, int(kHeight) / 2);  // and above it
  std::vector<uint32_t> pixels = ReadBack();
  EXPECT_EQ(pixels[size_t(py) * kWidth + size_t(px)], kGreen);
  // These are the mirror images of the hit, at row 27 and at column 21. The quad reaches less than
  // two pixels from its centre, so green there would mean a flipped axis. The off-centre
  // translation is what keeps the mirrored spots apart from the real one.
  EXPECT_EQ(pixels[size_t(kHeight - 1 - py) * kWidth + size_t(px)], kBlack);
  EXPECT_EQ(pixels[size_t(py) * kWidth + size_t(kWidth - 1 - px)], kBlack);
}

TEST_F(DeviceTest, ClockwiseTrianglesAreFrontFaces) {
  struct Case {
    uint32_t cull;
    bool clockwise;
    bool drawn;
  };
  // The cull mode names the winding that is thrown away, so D3DCULL_CCW keeps clockwise triangles.
  const Case cases[] = {
      {D3DCULL_CCW, true, true},   {D3DCULL_CCW, false, false}, {D3DCULL_CW, true, false},
      {D3DCULL_CW, false, true},   {D3DCULL_NONE, false, true},
  };
  for (const Case& c : cases) {
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    // On screen: top-left, top-right, bottom-left is clockwise.
    ColorVertex a{4, 4, 0.5f, 1, kRed}, b{40, 4, 0.5f, 1, kRed}, d{4, 40, 0.5f, 1, kRed};
    // Swapping the last two corners reverses the winding but keeps the same area, so pixel (10,
    // 10) lies inside in both cases and its colour depends on culling alone.
    ColorVertex triangle[3] = {a, c.clockwise ? b : d, c.clockwise ? d : b};
    device->SetFVF(kColorVertexFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColorVertex));
    EXPECT_EQ(Pixel(10, 10) == kRed, c.drawn)
        << "cull " << c.cull << (c.clockwise ? " clockwise" : " counter-clockwise");
  }
}

TEST_F(DeviceTest, ClearKeepsToTheViewport) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
  // Origin (8, 8) and size 8 by 8 cover pixels 8 to 15 on both axes. The black clear above ran
  // under the full viewport, so the outside probes have a known colour.
  D3DVIEWPORT9 viewport{8, 8, 8, 8, 0.0f, 1.0f};
  device->SetViewport(&viewport);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0);
  EXPECT_EQ(Pixel(8, 8), kRed);
  EXPECT_EQ(Pixel(15, 15), kRed);
  EXPECT_EQ(Pixel(16, 16), kBlack);
  EXPECT_EQ(Pixel(7, 8), kBlack);
}

// Depth: a near quad drawn first keeps a far one behind it out.
TEST_F(DeviceTest, DepthTestUsesTheZeroToOneRange) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
  auto quad = [&](float z, D3DCOLOR color) {
    ColorVertex v[4] = {{-0.5f, -0.5f, z, 1, color},
                        {15.5f, -0.5f, z, 1, color},
                        {-0.5f, 15.5f, z, 1, color},
                        {15.5f, 15.5f, z, 1, color}};
    device->SetFVF(kColorVertexFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex));
  };
  quad(0.2f, kRed);
  quad(0.9f, kBlue);
  EXPECT_EQ(Pixel(4, 4), kRed);
  // Nearer than the stored 0.2, so it must replace the red. Without this step, a depth test that
  // kept whatever was drawn first would pass too.
  quad(0.1f, kGreen);
  EXPECT_EQ(Pixel(4, 4), kGreen);
}

TEST_F(DeviceTest, ResetKeepsResourcesAndRestoresDefaultStates) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  // Depth writing is on by default, so turning it off gives Reset something to restore.
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = kWidth;
  parameters.BackBufferHeight = kHeight;
  parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
  parameters.Windowed = 1;
  parameters.EnableAutoDepthStencil = 1;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  EXPECT_EQ(device->Reset(&parameters), D3D_OK);
  // Starts at 0, so the check below also fails if GetRenderState writes nothing.
  uint32_t value = 0;
  device->GetRenderState(D3DRS_ZWRITEENABLE, &value);
  EXPECT_EQ(value, 1u);
  D3DLOCKED_RECT locked;
  // Managed textures outlive a Reset in Direct3D 9, so locking the old pointer must still work
  // without creating it again.
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  texture->UnlockRect(0);
  texture->Release();
}

TEST_F(DeviceTest, SimulatedLossGoesThroughNotResetToReset) {
  device->SimulateDeviceLoss();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Not-reset means the device can be recovered now. It stays in that state until Reset succeeds,
  // after which Present works again.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = kWidth;
  parameters.BackBufferHeight = kHeight;
  parameters.Windowed = 1;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  EXPECT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Sizes beyond what GL can make are refused where they enter the device;
// the device goes on with what it had.
TEST_F(DeviceTest, SurfacesLargerThanGLMakesAreRefused) {
  // The first size is far too large, yet its byte count still fits 32 bits (1048576 * 48 * 4 =
  // 201326592). The second is the largest 32-bit value, where such a product would wrap, so the
  // refusal has to come from the side itself.
  const uint32_t huge[] = {1u << 20, 0xFFFFFFFFu};
  for (uint32_t side : huge) {
    SCOPED_TRACE(side);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = side;
    parameters.BackBufferHeight = kHeight;
    parameters.Windowed = 1;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // Set to null so the check below can show that a refused creation hands back no device.
    IDirect3DDevice9* other = nullptr;
    EXPECT_TRUE(FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &other)));
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(side, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(4, side, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
  }
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
  std::vector<uint32_t> pixels = ReadBack();
  // ReadSurface sizes its result from the surface's description, so 64 * 48 = 3072 words show that
  // the refused resets left the back buffer's size alone. It also guards the index below.
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
  EXPECT_EQ(pixels[0], 0xFF00FF00u);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

}  // namespace
}  // namespace test
