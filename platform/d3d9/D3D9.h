#pragma once
// Our stand-in for Direct3D 9 over OpenGL 3.3 core (libepoxy, SDL's GL
// context). Only the calls the engine makes, with the meaning it expects:
//
// - Row-vector matrices (v' = v x M) are kept and uploaded unchanged; the
//   projection's depth range 0..1 is kept (shaders map it to GL's).
// - Clockwise triangles are front faces; D3DCULL_CCW (the default) culls
//   counter-clockwise ones.
// - Pre-transformed vertices (XYZRHW, POSITIONT) are pixel positions of the
//   render target whose pixel centres lie on whole numbers: a vertex at
//   (-0.5, -0.5) is the top-left corner of pixel (0, 0).
// - D3DCOLOR and A8R8G8B8 texels are 0xAARRGGBB words, in memory B, G, R, A.
// - Every render target, the back buffer too, is drawn with row 0 at the
//   top, so a render-target texture reads the right way up; Present copies
//   the back buffer to the window.
// - Managed and scratch resources keep a CPU copy that Lock hands out.
// - The fixed-function subset: transforms, vertex colour, two texture
//   stages, blending, alpha test, point sprites. Lighting with no lights
//   gives black, as in Direct3D.
// - The device is never lost (unless a test simulates it); Reset succeeds
//   and keeps every resource.
// - A device made without a window (tests) makes its own hidden window;
//   without a display it cannot be made.
// - ZAXEL_CAPTURE=DIR and ZAXEL_CAPTURE_FRAMES=N,M,...: Present writes the
//   back buffer of those frames (the message pump's frame numbers) as
//   DIR/frame_N.png; a capture asked for by name (win32::RequestCapture)
//   is written as DIR/<name>.png.

#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/D3D9Types.h"

namespace d3d9 {

class IDirect3DDevice9;
class IDirect3DBaseTexture9;
class IDirect3DSurface9;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
class IDirect3DVertexDeclaration9;
struct DeviceCore;
struct TextureStorage;

// Reference counting of every object: made with one reference, deleted
// when Release takes the last.
class Unknown {
 public:
  Unknown(const Unknown&) = delete;
  Unknown& operator=(const Unknown&) = delete;
  uint32_t AddRef() { return ++mRefs; }
  uint32_t Release();

 protected:
  Unknown() = default;
  virtual ~Unknown() = default;

 private:
  uint32_t mRefs = 1;
};

// A device object. It keeps the device's GL context alive until it goes.
class Resource : public Unknown {
 public:
  HRESULT GetDevice(IDirect3DDevice9** device);
  DeviceCore& Core() const { return *mCore; }

 protected:
  explicit Resource(IDirect3DDevice9* device);
  ~Resource() override;

  IDirect3DDevice9* mDevice;
  std::shared_ptr<DeviceCore> mCore;
};

class IDirect3D9 final : public Unknown {
 public:
  HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, win32::HWND focusWindow,
                       uint32_t behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                       IDirect3DDevice9** device);
  HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps);
};

// Null unless the SDK version is D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);

class IDirect3DVertexDeclaration9 final : public Resource {
 public:
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count);

  // How the layer feeds GL: one entry per element.
  struct Attribute {
    uint32_t location;
    int32_t size;        // components, or GL_BGRA for D3DCOLOR
    uint32_t glType;
    bool normalized;
    uint32_t offset;
  };
  const std::vector<Attribute>& Attributes() const { return mAttributes; }
  // The fixed-function inputs this layout supplies (kInput* bits).
  uint32_t InputMask() const { return mInputMask; }
  // Unique for the life of the process (addresses are reused).
  uint64_t Serial() const { return mSerial; }

  static constexpr uint32_t kInputPositionT = 1u << 0;
  static constexpr uint32_t kInputNormal = 1u << 1;
  static constexpr uint32_t kInputColor = 1u << 2;
  static constexpr uint32_t kInputTex0 = 1u << 3;
  static constexpr uint32_t kInputTex1 = 1u << 4;
  static constexpr uint32_t kInputPSize = 1u << 5;

 private:
  friend class IDirect3DDevice9;
  IDirect3DVertexDeclaration9(IDirect3DDevice9* device, std::vector<D3DVERTEXELEMENT9> elements);

  std::vector<D3DVERTEXELEMENT9> mElements;  // without the end marker
  std::vector<Attribute> mAttributes;
  uint32_t mInputMask = 0;
  uint64_t mSerial;
};

// Vertex and index buffers: a GL buffer and a CPU copy that Lock returns.
class BufferResource : public Resource {
 public:
  // Size 0 locks the whole buffer. DISCARD starts a fresh GL store;
  // NOOVERWRITE promises the drawn part is not touched.
  HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
  HRESULT Unlock();
  uint32_t GetSize() const { return static_cast<uint32_t>(mData.size()); }
  uint32_t GLName() const { return mBuffer; }

 protected:
  BufferResource(IDirect3DDevice9* device, uint32_t length, uint32_t usage, D3DPOOL pool);
  ~BufferResource() override;

  uint32_t mUsage;
  D3DPOOL mPool;

 private:
  uint32_t mBuffer = 0;
  std::vector<uint8_t> mData;
  bool mLocked = false;
  bool mDiscard = false;
  uint32_t mLockOffset = 0;
  uint32_t mLockSize = 0;
  uint32_t mLockFlags = 0;
};

class IDirect3DVertexBuffer9 final : public BufferResource {
 public:
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc);

 private:
  friend class IDirect3DDevice9;
  IDirect3DVertexBuffer9(IDirect3DDevice9* device, uint32_t length, uint32_t usage, uint32_t fvf,
                         D3DPOOL pool);
  uint32_t mFVF;
};

class IDirect3DIndexBuffer9 final : public BufferResource {
 public:
  D3DFORMAT GetFormat() const { return mFormat; }

 private:
  friend class IDirect3DDevice9;
  IDirect3DIndexBuffer9(IDirect3DDevice9* device, uint32_t length, uint32_t usage,
                        D3DFORMAT format, D3DPOOL pool);
  D3DFORMAT mFormat;
};

class IDirect3DBaseTexture9 : public Resource {
 public:
  uint32_t GetLevelCount() const;
  D3DRESOURCETYPE GetType() const;
  TextureStorage& Storage() const { return *mStorage; }

 protected:
  IDirect3DBaseTexture9(IDirect3DDevice9* device, std::unique_ptr<TextureStorage> storage);
  ~IDirect3DBaseTexture9() override;

  std::unique_ptr<TextureStorage> mStorage;
};

class IDirect3DTexture9 final : public IDirect3DBaseTexture9 {
 public:
  HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc);
  // The surface adds a reference to the texture.
  HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface);
  // Lockable are managed, system-memory and dynamic textures; Unlock
  // writes the level back (the other levels are left as they are).
  HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const win32::RECT* rect,
                   uint32_t flags);
  HRESULT UnlockRect(uint32_t level);

 private:
  friend class IDirect3DDevice9;
  using IDirect3DBaseTexture9::IDirect3DBaseTexture9;
};

class IDirect3DCubeTexture9 final : public IDirect3DBaseTexture9 {
 public:
  HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc);
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** surface);
  HRESULT LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked,
                   const win32::RECT* rect, uint32_t flags);
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, uint32_t level);

 private:
  friend class IDirect3DDevice9;
  using IDirect3DBaseTexture9::IDirect3DBaseTexture9;
};

// A surface: a level of a texture, the back buffer, or a CPU-only image
// (offscreen plain surfaces of the scratch and system-memory pools).
class IDirect3DSurface9 final : public Resource {
 public:
  HRESULT GetDesc(D3DSURFACE_DESC* desc);
  // Render targets and the back buffer cannot be locked.
  HRESULT LockRect(D3DLOCKED_RECT* locked, const win32::RECT* rect, uint32_t flags);
  HRESULT UnlockRect();

  enum class Kind { kImage, kTextureLevel, kBackBuffer };
  Kind GetKind() const { return mKind; }
  IDirect3DBaseTexture9* Container() const { return mContainer; }
  uint32_t Face() const { return mFace; }
  uint32_t Level() const { return mLevel; }
  // The CPU pixels of an image surface (rows top first, Pitch apart).
  std::vector<uint8_t>& Pixels() { return mPixels; }
  uint32_t Pitch() const;

 private:
  friend class IDirect3DDevice9;
  friend class IDirect3DTexture9;
  friend class IDirect3DCubeTexture9;
  IDirect3DSurface9(IDirect3DDevice9* device, Kind kind);
  ~IDirect3DSurface9() override;

  Kind mKind;
  D3DSURFACE_DESC mDesc{};
  std::vector<uint8_t> mPixels;
  IDirect3DBaseTexture9* mContainer = nullptr;  // one reference, texture levels only
  uint32_t mFace = 0;
  uint32_t mLevel = 0;
  bool mLocked = false;
};

// What an effect pass puts in place of the fixed-function shaders: before
// each draw the device asks it to bind its GL program and its parameters.
class ShaderPass {
 public:
  virtual ~ShaderPass() = default;
  virtual void BindForDraw(DeviceCore& core) = 0;
};

class IDirect3DDevice9 final : public Unknown {
 public:
  // ---- the frame ----
  HRESULT TestCooperativeLevel();
  // Applies the new parameters (size, window mode, interval) and returns
  // the device states to their defaults; resources are kept.
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters);
  HRESULT Present(const win32::RECT* source, const win32::RECT* dest, win32::HWND overrideWindow,
                  const void* dirtyRegion);
  HRESULT BeginScene();
  HRESULT EndScene();
  // Clears the viewport of the render target; render states do not apply.
  HRESULT Clear(uint32_t count, const void* rects, uint32_t flags, D3DCOLOR color, float z,
                uint32_t stencil);
  HRESULT GetDeviceCaps(D3DCAPS9* caps);

  // ---- states ----
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value);
  HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value);
  HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value);
  HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value);
  HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value);
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix);
  HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture);
  HRESULT GetTexture(uint32_t stage, IDirect3DBaseTexture9** texture);
  HRESULT SetViewport(const D3DVIEWPORT9* viewport);
  HRESULT GetViewport(D3DVIEWPORT9* viewport);

  // ---- resources ----
  HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer, void* sharedHandle);
  HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, void* sharedHandle);
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration);
  // Levels 0 makes the whole chain; render targets have one level.
  HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                        void* sharedHandle);
  HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                            D3DPOOL pool, IDirect3DCubeTexture9** texture, void* sharedHandle);
  HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                      D3DPOOL pool, IDirect3DSurface9** surface,
                                      void* sharedHandle);

  // ---- vertex input (stream 0 only) ----
  HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                          uint32_t stride);
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer);
  // Replaces the vertex declaration by the flexible format's layout.
  HRESULT SetFVF(uint32_t fvf);
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
  // Adds a reference to the declaration returned (null when none is set).
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration);

  // ---- drawing ----
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount);
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex,
                               uint32_t numVertices, uint32_t startIndex,
                               uint32_t primitiveCount);
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                          uint32_t stride);

  // ---- render targets ----
  // Adds a reference to the surface returned.
  HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface);
  // A texture level or the back buffer; resets the viewport to its size.
  HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface);
  // Copies a render target (or the back buffer) into an image surface of
  // the same size in A8R8G8B8 or X8R8G8B8.
  HRESULT GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* destination);

  // ---- for the effect layer ----
  // The pass that draws in place of the fixed-function shaders, or null.
  void SetShaderPass(ShaderPass* pass) { mShaderPass = pass; }
  ShaderPass* GetShaderPass() const { return mShaderPass; }
  DeviceCore& Core() const { return *mCore; }
  const std::shared_ptr<DeviceCore>& SharedCore() const { return mCore; }

  // ---- for tests ----
  // The next Present reports the device lost; the cooperative level then
  // answers DEVICENOTRESET once before it is OK again.
  void SimulateDeviceLoss() { mSimulatedLoss = 1; }

  struct State {
    uint32_t renderStates[kRenderStateCount];
    uint32_t samplerStates[kMaxTextureStages][kSamplerStateCount];
    uint32_t stageStates[kMaxTextureStages][kStageStateCount];
    D3DMATRIX world, view, projection;
    D3DVIEWPORT9 viewport;
  };
  const State& GetState() const { return mState; }

 private:
  friend class IDirect3D9;
  IDirect3DDevice9(std::shared_ptr<DeviceCore> core, const D3DPRESENT_PARAMETERS& parameters);
  ~IDirect3DDevice9() override;

  enum : uint32_t {
    kDirtyDepth = 1u << 0,
    kDirtyBlend = 1u << 1,
    kDirtyStencil = 1u << 2,
    kDirtyRaster = 1u << 3,
    kDirtyColorMask = 1u << 4,
    kDirtyViewport = 1u << 5,
    kDirtyInput = 1u << 6,
    kDirtySamplers = 1u << 7,
    kDirtyTransforms = 1u << 8,
    kDirtyTarget = 1u << 9,
  };
  static uint32_t DirtyBitOf(D3DRENDERSTATETYPE state);

  void SetDefaultStates();
  void UnbindAll();
  void PrepareTarget();
  HRESULT PrepareDraw();
  void BindVertexInput(uint32_t vertexBuffer, uint32_t offset, uint32_t stride);
  void ApplyRenderStates();
  void BindFixedFunction();
  void CaptureIfAsked();
  void WriteCapture(const std::string& name);
  IDirect3DVertexDeclaration9* DeclarationForFVF(uint32_t fvf);

  std::shared_ptr<DeviceCore> mCore;
  D3DPRESENT_PARAMETERS mParameters;
  State mState;
  uint32_t mDirty = ~0u;

  IDirect3DBaseTexture9* mTextures[kMaxTextureStages] = {};
  IDirect3DVertexBuffer9* mStreamBuffer = nullptr;
  uint32_t mStreamOffset = 0;
  uint32_t mStreamStride = 0;
  IDirect3DIndexBuffer9* mIndices = nullptr;
  IDirect3DVertexDeclaration9* mDeclaration = nullptr;
  IDirect3DSurface9* mRenderTarget = nullptr;
  IDirect3DSurface9* mBackBuffer = nullptr;
  std::vector<std::pair<uint32_t, IDirect3DVertexDeclaration9*>> mFVFDeclarations;
  ShaderPass* mShaderPass = nullptr;
  bool mInScene = false;
  int mSimulatedLoss = 0;
  uint32_t mTransformVersion = 1;
  float mWorldViewProjection[16];
  uint64_t mLastPresentTicks = 0;
};

}  // namespace d3d9
