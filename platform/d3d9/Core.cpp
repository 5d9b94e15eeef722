// The GL context of a device: cached bindings, render-target framebuffers,
// format tables, shader building.

#include <cstdio>

#include "platform/d3d9/Internal.h"

namespace d3d9 {
namespace {

// The core whose context MakeCurrent last made current. The destructor resets it, or a new core at
// the same address would be taken for current.
DeviceCore* gCurrentCore = nullptr;

// Goes in front of vertex shader sources and fixes the attribute locations that EnableAttributes'
// bits refer to. The mul overloads swap their operands because the matrices hold HLSL's rows as
// GLSL columns. ivec4 truncates, so the factor 255.001 keeps a byte that comes back a hair too
// small from dropping to the next lower one.
const char kVertexPrelude[] = R"(#version 330 core
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColor0;
layout(location = 3) in vec4 inColor1;
layout(location = 4) in vec2 inTexCoord0;
layout(location = 5) in vec2 inTexCoord1;
layout(location = 6) in vec2 inTexCoord2;
layout(location = 7) in vec2 inTexCoord3;
layout(location = 8) in vec3 inTangent;
layout(location = 9) in vec3 inBinormal;
layout(location = 10) in vec4 inBlendWeight;
layout(location = 11) in vec4 inBlendIndices;
layout(location = 12) in float inPSize;
vec4 mul(vec4 v, mat4 m) { return m * v; }
vec3 mul(vec3 v, mat3 m) { return m * v; }
vec4 mul(mat4 m, vec4 v) { return v * m; }
vec3 mul(mat3 m, vec3 v) { return v * m; }
ivec4 D3DCOLORtoUBYTE4(vec4 c) { return ivec4(c.zyxw * 255.001); }
)";

// Repeats the mul overloads because each stage is compiled from its own source. They must agree
// with the vertex stage's, or the same matrix would act transposed in one of the two.
const char kFragmentPrelude[] = R"(#version 330 core
layout(location = 0) out vec4 outColor;
vec4 mul(vec4 v, mat4 m) { return m * v; }
vec3 mul(vec3 v, mat3 m) { return m * v; }
vec4 mul(mat4 m, vec4 v) { return v * m; }
vec3 mul(mat3 m, vec3 v) { return v * m; }
)";

// Clip depth 0..w becomes GL's -w..w; rows are flipped so that row 0 of
// every render target is the top of the picture.
const char kVertexEpilogue[] = R"(
void main() {
  zxMain();
  gl_Position = vec4(gl_Position.x, -gl_Position.y, 2.0 * gl_Position.z - gl_Position.w,
                     gl_Position.w);
}
)";

// Returns 0 on failure, with the compiler's message appended to log if there is one; the failed
// shader is deleted here.
GLuint CompileShader(GLenum stage, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the closing zero and is 0 without a message, so the string gets at least
  // one byte and is appended through c_str() to drop the zero.
  std::string text2(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, length, nullptr, text2.data());
  if (log) {
    *log += stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ";
    *log += text2.c_str();
  }
  glDeleteShader(shader);
  return 0;
}

}  // namespace

const char* VertexPrelude() { return kVertexPrelude; }
const char* FragmentPrelude() { return kFragmentPrelude; }
// The source in between must define zxMain and leave the Direct3D clip position in gl_Position.
// With w = 2, a z of 1 (half depth) becomes 2 * 1 - 2 = 0, the middle of GL's range.
const char* VertexEpilogue() { return kVertexEpilogue; }

GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    std::string* log) {
  GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, log);
  GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, log);
  // Tested only after both have compiled, so that the log carries the errors of both stages.
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // An attached shader is only marked here; GL frees it together with the program. The caller owns
  // the returned program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, length, nullptr, text.data());
  if (log) *log += std::string("link: ") + text.c_str();
  glDeleteProgram(program);
  return 0;
}

// Leaves info untouched for a format it does not know. The last value is true for the formats
// without an alpha channel.
bool GetFormatInfo(D3DFORMAT format, FormatInfo* info) {
  switch (format) {
    // The format names a 32-bit word from its high byte down; in little-endian memory blue comes
    // first, hence GL_BGRA.
    case D3DFMT_A8R8G8B8:
      *info = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false};
      return true;
    case D3DFMT_X8R8G8B8:
      *info = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, true};
      return true;
    case D3DFMT_R8G8B8:
      *info = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, true};
      return true;
    case D3DFMT_R5G6B5:
      *info = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, true};
      return true;
    // Signed bytes, U in the low one, so U arrives in red and V in green, each from -1 to 1.
    case D3DFMT_V8U8:
      *info = {GL_RG8_SNORM, GL_RG, GL_BYTE, 2, true};
      return true;
    default:
      return false;
  }
}

uint32_t BytesPerPixel(D3DFORMAT format) {
  FormatInfo info;
  return GetFormatInfo(format, &info) ? info.bytesPerPixel : 0;
}

GLenum CompareFunction(uint32_t function) {
  switch (function) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    // Covers D3DCMP_ALWAYS and any value not listed.
    default: return GL_ALWAYS;
  }
}

GLenum BlendFactor(uint32_t blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

GLenum BlendOperation(uint32_t op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum StencilOperation(uint32_t op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    // The names cross over: Direct3D's SAT operations clamp as plain GL_INCR and GL_DECR do, while
    // its plain ones wrap.
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// ---- DeviceCore ----

DeviceCore::~DeviceCore() {
  if (context) {
    // Object names belong to a context, so this one must be current or the deletes would hit
    // another device's objects.
    MakeCurrent();
    for (auto& [key, framebuffer] : targetFramebuffers) glDeleteFramebuffers(1, &framebuffer);
    for (auto& [key, program] : fixedPrograms) glDeleteProgram(program.program);
    glDeleteSamplers(kMaxTextureStages, stageSamplers);
    if (scratchBuffer) glDeleteBuffers(1, &scratchBuffer);
    if (backFramebuffer) glDeleteFramebuffers(1, &backFramebuffer);
    if (backColor) glDeleteRenderbuffers(1, &backColor);
    if (depthStencil) glDeleteRenderbuffers(1, &depthStencil);
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
  }
  if (gCurrentCore == this) gCurrentCore = nullptr;
  // After the context, which was drawing into this window; a window supplied from outside is left
  // alone.
  if (ownsWindow && window) SDL_DestroyWindow(window);
}

void DeviceCore::MakeCurrent() {
  if (gCurrentCore == this) return;
  SDL_GL_MakeCurrent(window, context);
  gCurrentCore = this;
}

// Like the other cached setters below, skips the GL call when the cache already holds the value.
// The cache must therefore mirror the context: state changed by a direct GL call could make a
// later setter skip a call that is needed.
void DeviceCore::UseProgram(GLuint program) {
  if (cache.program == program) return;
  glUseProgram(program);
  cache.program = program;
}

void DeviceCore::BindArrayBuffer(GLuint buffer) {
  if (cache.arrayBuffer == buffer) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  cache.arrayBuffer = buffer;
}

// GL keeps this binding in the vertex array object, so the cached value holds only while the same
// one stays bound.
void DeviceCore::BindElementBuffer(GLuint buffer) {
  if (cache.elementBuffer == buffer) return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  cache.elementBuffer = buffer;
}

void DeviceCore::BindFramebuffer(GLuint framebuffer) {
  if (cache.framebuffer == framebuffer) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  cache.framebuffer = framebuffer;
}

void DeviceCore::BindTexture(int unit, GLenum target, GLuint texture) {
  GLStateCache::Unit& slot = cache.units[unit];
  // With no texture bound and none wanted, the target does not matter.
  if (slot.texture == texture && (slot.target == target || texture == 0)) return;
  if (cache.activeUnit != unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    cache.activeUnit = unit;
  }
  if (texture == 0) {
    if (slot.target) glBindTexture(slot.target, 0);
  } else {
    // A unit has a separate binding for each target. When a cube map replaces a 2D texture, the 2D
    // binding is cleared first, so the unit keeps one texture and slot.target names where it is.
    if (slot.target && slot.target != target && slot.texture) glBindTexture(slot.target, 0);
    glBindTexture(target, texture);
    slot.target = target;
  }
  slot.texture = texture;
}

// glBindSampler takes the unit itself, so the active unit is not touched.
void DeviceCore::BindSampler(int unit, GLuint sampler) {
  if (cache.units[unit].sampler == sampler) return;
  glBindSampler(static_cast<GLuint>(unit), sampler);
  cache.units[unit].sampler = sampler;
}

void DeviceCore::SetViewport(GLint x, GLint y, GLint width, GLint height) {
  GLint* v = cache.viewport;
  if (v[0] == x && v[1] == y && v[2] == width && v[3] == height) return;
  glViewport(x, y, width, height);
  v[0] = x;
  v[1] = y;
  v[2] = width;
  v[3] = height;
}

void DeviceCore::SetColorMask(uint32_t mask) {
  // Bits 1, 2, 4 and 8 are red, green, blue and alpha; 7 writes colour and keeps alpha. Higher
  // bits are dropped so that they cannot cause a needless call.
  mask &= 0xF;
  if (cache.colorMask == mask) return;
  glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
  cache.colorMask = mask;
}

// glClear obeys this mask as well, so clearing depth needs writes switched on; the stencil mask
// below limits stencil clears in the same way.
void DeviceCore::SetDepthWrite(bool write) {
  if (cache.depthWrite == write) return;
  glDepthMask(write ? GL_TRUE : GL_FALSE);
  cache.depthWrite = write;
}

void DeviceCore::SetStencilWriteMask(GLuint mask) {
  if (cache.stencilWriteMask == mask) return;
  glStencilMask(mask);
  cache.stencilWriteMask = mask;
}

void DeviceCore::EnableAttributes(uint32_t mask) {
  // Only differing attributes are visited. Going from 0011 to 0101 leaves 0110: attribute 1 is
  // disabled, 2 is enabled and 0 is not touched.
  uint32_t changed = mask ^ cache.enabledAttributes;
  for (GLuint i = 0; changed; ++i, changed >>= 1) {
    if (!(changed & 1)) continue;
    if (mask & (1u << i)) {
      glEnableVertexAttribArray(i);
    } else {
      glDisableVertexAttribArray(i);
    }
  }
  cache.enabledAttributes = mask;
}

void DeviceCore::UploadBuffer(GLuint buffer, GLintptr offset, GLsizeiptr size, const void* data,
                              bool orphan, GLsizeiptr fullSize, GLenum usage) {
  MakeCurrent();
  // The copy target serves for any kind of buffer and leaves the cached array and element bindings
  // valid.
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
  // Fresh storage spares GL from waiting for draws that still read the old one. The former
  // contents are lost, so whatever is needed outside the range written next must be uploaded
  // again.
  if (orphan) glBufferData(GL_COPY_WRITE_BUFFER, fullSize, nullptr, usage);
  if (size > 0) glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, data);
}

// Makes one framebuffer per texture, target and mip level on first use; the target tells the faces
// of a cube map apart. Each shares the back buffer's depth-stencil. A new one is left bound while
// a found one is not, so callers must bind the result themselves.
GLuint DeviceCore::FramebufferFor(GLuint texture, GLenum target, uint32_t level) {
  auto key = std::make_tuple(texture, target, level);
  auto found = targetFramebuffers.find(key);
  if (found != targetFramebuffers.end()) return found->second;
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  BindFramebuffer(framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture,
                         static_cast<GLint>(level));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            depthStencil);
  targetFramebuffers.emplace(key, framebuffer);
  return framebuffer;
}

// Belongs with the deletion of a texture: GL may reuse the name, and a kept framebuffer or cached
// binding would then be mistaken for the new texture's.
void DeviceCore::ForgetTexture(GLuint texture) {
  for (auto it = targetFramebuffers.begin(); it != targetFramebuffers.end();) {
    if (std::get<0>(it->first) == texture) {
      // Deleting a bound framebuffer makes GL fall back to 0 without the cache noticing, so the
      // back buffer is bound first.
      if (cache.framebuffer == it->second) BindFramebuffer(backFramebuffer);
      glDeleteFramebuffers(1, &it->second);
      it = targetFramebuffers.erase(it);
    } else {
      ++it;
    }
  }
  for (int unit = 0; unit < GLStateCache::kUnits; ++unit) {
    // No GL call is needed, since deleting a texture resets its bindings in the current context.
    if (cache.units[unit].texture == texture) cache.units[unit].texture = 0;
  }
}

// The names are created once and later calls only replace their storage, so the framebuffers from
// FramebufferFor keep their depth-stencil attachment and see the new size. The old picture is
// lost.
void DeviceCore::ResizeBackBuffer(uint32_t width, uint32_t height) {
  MakeCurrent();
  if (!backColor) glGenRenderbuffers(1, &backColor);
  if (!depthStencil) glGenRenderbuffers(1, &depthStencil);
  if (!backFramebuffer) glGenFramebuffers(1, &backFramebuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, backColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  BindFramebuffer(backFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            depthStencil);
  backWidth = width;
  backHeight = height;
}

}  // namespace d3d9
