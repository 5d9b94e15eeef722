#pragma once
// What the Direct3D and D3DX stand-ins share behind their interfaces: the
// GL context of a device with its cache of GL bindings, texture storage and
// format tables. Only platform/d3d9 and platform/d3dx9 include this.

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/d3d9/D3D9.h"

namespace d3d9 {

// How a colour format lives in GL.
struct FormatInfo {
  GLenum internalFormat = 0;
  GLenum format = 0;
  GLenum type = 0;
  uint32_t bytesPerPixel = 0;
  bool opaque = false;  // the alpha channel reads as 1
};
// False for formats textures cannot have.
bool GetFormatInfo(D3DFORMAT format, FormatInfo* info);

// The last GL bindings and states set, so nothing is set twice and nothing
// is ever read back from GL.
struct GLStateCache {
  static constexpr int kUnits = 16;
  struct Unit {
    GLenum target = 0;
    GLuint texture = 0;
    GLuint sampler = 0;
  };
  struct StencilFace {
    GLenum func = GL_ALWAYS;
    GLint ref = 0;
    GLuint mask = ~0u;
    GLenum fail = GL_KEEP, zfail = GL_KEEP, pass = GL_KEEP;
  };

  GLuint program = 0;
  GLuint arrayBuffer = 0;
  GLuint elementBuffer = 0;
  GLuint framebuffer = 0;
  int activeUnit = 0;
  Unit units[kUnits];
  uint32_t enabledAttributes = 0;

  bool depthTest = false;
  bool depthWrite = true;
  GLenum depthFunc = GL_LESS;
  bool blend = false;
  GLenum blendSource = GL_ONE, blendDest = GL_ZERO, blendOp = GL_FUNC_ADD;
  bool stencilTest = false;
  StencilFace front, back;
  GLuint stencilWriteMask = ~0u;
  bool cull = false;
  GLenum cullFace = GL_BACK;
  GLenum polygonMode = GL_FILL;
  uint32_t colorMask = 0xF;
  GLint viewport[4] = {0, 0, 0, 0};
  bool scissor = false;
};

// One GL program of the fixed-function subset.
struct FixedProgram {
  GLuint program = 0;
  GLint worldViewProjection = -1;
  GLint viewport = -1;
  GLint pointParameters = -1;  // size, min, max, target height
  GLint pointScale = -1;       // A, B, C
  GLint worldView = -1;
  GLint alphaReference = -1;
  GLint textureFactor = -1;
  uint32_t transformVersion = 0;
};

struct DeviceCore {
  DeviceCore() = default;
  ~DeviceCore();
  DeviceCore(const DeviceCore&) = delete;
  DeviceCore& operator=(const DeviceCore&) = delete;

  // Makes this context current (a no-op when it is).
  void MakeCurrent();

  // ---- cached bindings ----
  void UseProgram(GLuint program);
  void BindArrayBuffer(GLuint buffer);
  void BindElementBuffer(GLuint buffer);
  void BindFramebuffer(GLuint framebuffer);
  void BindTexture(int unit, GLenum target, GLuint texture);
  void BindSampler(int unit, GLuint sampler);
  void SetViewport(GLint x, GLint y, GLint width, GLint height);
  void SetColorMask(uint32_t mask);
  void SetDepthWrite(bool write);
  void SetStencilWriteMask(GLuint mask);
  void EnableAttributes(uint32_t mask);
  // Data into a buffer without disturbing the vertex-array bindings.
  void UploadBuffer(GLuint buffer, GLintptr offset, GLsizeiptr size, const void* data,
                    bool orphan, GLsizeiptr fullSize, GLenum usage);

  // ---- render targets ----
  // The framebuffer drawing into a texture level (with the device's depth
  // and stencil attached), made on first use.
  GLuint FramebufferFor(GLuint texture, GLenum target, uint32_t level);
  void ForgetTexture(GLuint texture);
  void ResizeBackBuffer(uint32_t width, uint32_t height);

  SDL_Window* window = nullptr;
  bool ownsWindow = false;
  SDL_GLContext context = nullptr;
  GLuint vertexArray = 0;
  GLuint backFramebuffer = 0;
  GLuint backColor = 0;
  GLuint depthStencil = 0;
  uint32_t backWidth = 0;
  uint32_t backHeight = 0;
  // The size of the bound render target.
  uint32_t targetWidth = 0;
  uint32_t targetHeight = 0;
  std::map<std::tuple<GLuint, GLenum, uint32_t>, GLuint> targetFramebuffers;

  GLStateCache cache;
  // What the vertex attributes point at now.
  GLuint inputBuffer = 0;
  uint32_t inputOffset = 0;
  uint32_t inputStride = 0;
  uint64_t inputDeclaration = 0;
  std::unordered_map<uint64_t, FixedProgram> fixedPrograms;
  GLuint stageSamplers[kMaxTextureStages] = {};
  GLuint scratchBuffer = 0;
  GLsizeiptr scratchSize = 0;
  GLsizeiptr scratchOffset = 0;
  float maxPointSize = 64.0f;
  // The largest side GL gives a back buffer, a render target or a texture.
  uint32_t maxSurfaceSize = 0;
  bool FitsSurface(uint32_t width, uint32_t height) const {
    return width <= maxSurfaceSize && height <= maxSurfaceSize;
  }

  // Frames whose back buffer Present writes (ZAXEL_CAPTURE).
  std::string captureFolder;
  std::vector<uint64_t> captureFrames;
  bool paceFrames = false;
};

// Texels of a texture: GL storage and, for lockable pools, a CPU copy.
struct TextureStorage {
  ~TextureStorage();

  D3DRESOURCETYPE type = D3DRTYPE_TEXTURE;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_MANAGED;
  uint32_t usage = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t levels = 1;
  uint32_t faces = 1;
  GLenum target = GL_TEXTURE_2D;
  GLuint name = 0;
  DeviceCore* core = nullptr;

  struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // rows top first, tightly packed
    bool locked = false;
    bool lockedReadOnly = false;
  };
  std::vector<Image> images;  // face-major: face * levels + level

  bool IsRenderTarget() const { return (usage & D3DUSAGE_RENDERTARGET) != 0; }
  bool HasCPUCopy() const { return !IsRenderTarget(); }
  Image& At(uint32_t face, uint32_t level) { return images[face * levels + level]; }
  GLenum FaceTarget(uint32_t face) const;
  // Sends the CPU copy of one image to GL.
  void Upload(uint32_t face, uint32_t level);
};

// Makes GL storage for a texture of the given shape; false when the format
// cannot be a texture.
bool CreateTextureStorage(DeviceCore& core, TextureStorage& storage);
// Full chain length for a size.
uint32_t FullMipCount(uint32_t width, uint32_t height);
// Fills the levels of a face from firstLevel on, each from the one above it
// by 2x2 averaging (CPU copy), and uploads them.
void BuildMipChain(TextureStorage& storage, uint32_t face, uint32_t firstLevel = 1);

// The GLSL every shader of the layer starts with, by stage: version,
// vertex inputs at fixed locations, the mul helpers.
const char* VertexPrelude();
const char* FragmentPrelude();
// The end of every vertex shader: GL's clip depth and the flipped rows.
const char* VertexEpilogue();
// Attribute locations of the vertex inputs.
enum AttributeLocation : GLuint {
  kLocationPosition = 0,
  kLocationNormal = 1,
  kLocationColor0 = 2,
  kLocationColor1 = 3,
  kLocationTexCoord0 = 4,
  kLocationTexCoord1 = 5,
  kLocationTexCoord2 = 6,
  kLocationTexCoord3 = 7,
  kLocationTangent = 8,
  kLocationBinormal = 9,
  kLocationBlendWeight = 10,
  kLocationBlendIndices = 11,
  kLocationPSize = 12,
};

// Compiles and links; on failure the log goes to *log and 0 is returned.
GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    std::string* log);

// Sets a GL sampler object from sampler states in the device's layout
// (indexed by D3DSAMPLERSTATETYPE).
void ApplySamplerStates(GLuint sampler, const uint32_t* states);

// GL counterparts of the state values.
GLenum CompareFunction(uint32_t function);
GLenum BlendFactor(uint32_t blend);
GLenum BlendOperation(uint32_t op);
GLenum StencilOperation(uint32_t op);

}  // namespace d3d9
