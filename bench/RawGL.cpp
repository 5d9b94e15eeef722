// The benchmark's plain GL path: the same boxes, plane, shadow volumes and
// darkening as the engine draws, written directly against GL 3.3 core.

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/d3dx9/D3DX9Math.h"
#include "platform/win32/Win32.h"
#include "render_scene.h"
#include "support/SceneFixture.h"

namespace bench {
namespace {

using namespace d3dx9;
using Clock = std::chrono::steady_clock;

// Row-vector matrices go to GL unchanged and multiply as M * v; clip depth
// 0..w and rows top first, as the engine's layer draws.
const char kEpilogue[] =
    "  gl_Position = vec4(gl_Position.x, -gl_Position.y, 2.0 * gl_Position.z - gl_Position.w, "
    "gl_Position.w);\n";

// The source stops before the closing brace, which is added after the epilogue. The normal is
// multiplied with w = 0 so that the world matrix's translation does not shift it. Input locations
// 0, 1 and 4 must match the attributes set in MeshOf.
const std::string kLitVertex = std::string(R"(#version 330 core
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 4) in vec2 inTexCoord0;
uniform mat4 World;
uniform mat4 WorldViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vTexCoord;
void main() {
  vec4 position = vec4(inPosition, 1.0);
  vWorldPosition = (World * position).xyz;
  vNormal = (World * vec4(inNormal, 0.0)).xyz;
  vTexCoord = inTexCoord0;
  gl_Position = WorldViewProjection * position;
)") + kEpilogue + "}\n";

// Lights per pixel from a point light. The normal is normalized again because interpolation
// between vertices shortens it. DiffuseMap is not set from the code, so it keeps GL's default of
// texture unit 0, where Frame binds the texture.
const char kLitFragment[] = R"(#version 330 core
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vTexCoord;
uniform sampler2D DiffuseMap;
uniform vec4 Ambient;
uniform vec4 Diffuse;
uniform vec4 LightPos;
layout(location = 0) out vec4 outColor;
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, normalize(LightPos.xyz - vWorldPosition)), 0.0);
  vec4 texel = texture(DiffuseMap, vTexCoord);
  outColor = vec4(min(texel.rgb * (Ambient.rgb + Diffuse.rgb * diffuse), vec3(1.0)), texel.a);
}
)";

// Stretches the edge mesh into a shadow volume: vertices whose normal points away from the light
// move along the light ray, the others stay. With the light at (0, 10, 0), a vertex at (3, 6, 0)
// with normal (1, 0, 0) has a ray of (3, -4, 0), so a length of 10 moves it by (6, -8, 0) to (9,
// -2, 0). Unmoved vertices use the same matrix product as the lit boxes, to keep their depths in
// step.
const std::string kVolumeVertex = std::string(R"(#version 330 core
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
uniform mat4 World;
uniform mat4 WorldViewProjection;
uniform mat4 ViewProjection;
uniform vec4 LightPos;
uniform float ExtrudeLength;
void main() {
  vec4 position = vec4(inPosition, 1.0);
  vec4 world = World * position;
  vec3 normal = (World * vec4(inNormal, 0.0)).xyz;
  vec3 fromLight = world.xyz - LightPos.xyz;
  if (dot(normal, fromLight) > 0.0) {
    world.xyz += normalize(fromLight) * ExtrudeLength;
    gl_Position = ViewProjection * world;
  } else {
    gl_Position = WorldViewProjection * position;
  }
)") + kEpilogue + "}\n";

// Shared by the volume and darkening programs. Color is set just for the darkening, since colour
// writes are masked off while volumes are drawn.
const char kFlatFragment[] = R"(#version 330 core
uniform vec4 Color;
layout(location = 0) out vec4 outColor;
void main() { outColor = Color; }
)";

// Needs no epilogue: the corners are already in clip space, and a quad that fills the screen looks
// the same flipped.
const char kQuadVertex[] = R"(#version 330 core
layout(location = 0) in vec2 inPosition;
void main() { gl_Position = vec4(inPosition, 0.0, 1.0); }
)";

// A failed compile prints up to 2047 characters of the log and still returns the shader name, so
// the failure shows on stderr and not in the result.
GLuint Compile(GLenum stage, const char* source) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    std::fprintf(stderr, "render_bench: %s\n", log);
  }
  return shader;
}

GLuint Program(const char* vertex, const char* fragment) {
  GLuint program = glCreateProgram();
  GLuint v = Compile(GL_VERTEX_SHADER, vertex), f = Compile(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, v);
  glAttachShader(program, f);
  glLinkProgram(program);
  // An attached shader is merely marked by this call; GL frees it when the program itself is
  // deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  return program;
}

// Zero stands for "no object": the full-screen quad has no index buffer and leaves indices and
// count at 0.
struct Mesh {
  GLuint vertexArray = 0, vertices = 0, indices = 0;
  GLsizei count = 0;
};

Mesh MeshOf(const fixture::MeshData& data) {
  Mesh mesh;
  glGenVertexArrays(1, &mesh.vertexArray);
  // Bound before the buffers because the vertex array records the index buffer and the attribute
  // layout; drawing then needs this one bind.
  glBindVertexArray(mesh.vertexArray);
  glGenBuffers(1, &mesh.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(fixture::MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &mesh.indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  // Two bytes per index, matching the GL_UNSIGNED_SHORT passed to the draw calls.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * 2), data.indices.data(),
               GL_STATIC_DRAW);
  GLsizei stride = sizeof(fixture::MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  // Byte offsets into the vertex: the position takes three 4-byte floats, so the normal starts at
  // 12 and the texture coordinate at 24.
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
  mesh.count = GLsizei(data.indices.size());
  return mesh;
}

// Same steps as MeshOf for vertices with a position and a normal, the two inputs the volume shader
// reads.
Mesh EdgeMeshOf(const fixture::EdgeQuads& quads) {
  Mesh mesh;
  glGenVertexArrays(1, &mesh.vertexArray);
  glBindVertexArray(mesh.vertexArray);
  glGenBuffers(1, &mesh.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.vertices.size() * sizeof(fixture::EdgeVertex)),
               quads.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &mesh.indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads.indices.size() * 2),
               quads.indices.data(), GL_STATIC_DRAW);
  GLsizei stride = sizeof(fixture::EdgeVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  mesh.count = GLsizei(quads.indices.size());
  return mesh;
}

// Also fits the quad, because GL ignores a buffer name of 0.
void DeleteMesh(Mesh& mesh) {
  glDeleteBuffers(1, &mesh.vertices);
  glDeleteBuffers(1, &mesh.indices);
  glDeleteVertexArrays(1, &mesh.vertexArray);
}

D3DXMATRIX Translation(const Vector3& p) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, p.x, p.y, p.z);
  return m;
}

// boxWorlds and boxWvps run in parallel, one entry per box at the same index. They are filled once
// in Build, since neither the boxes nor the camera move.
struct Scene {
  GLuint lit = 0, volume = 0, dark = 0;
  Mesh box, ground, edges, quad;
  GLuint texture = 0, framebuffer = 0, color = 0, depth = 0;
  D3DXMATRIX viewProjection;
  std::vector<D3DXMATRIX> boxWorlds, boxWvps;
};

// Needs a current GL context, and must run once before the first Frame.
void Build(Scene& s) {
  s.lit = Program(kLitVertex.c_str(), kLitFragment);
  s.volume = Program(kVolumeVertex.c_str(), kFlatFragment);
  s.dark = Program(kQuadVertex, kFlatFragment);
  // Kept in a variable because the shadow edges are built from the same box that is drawn.
  fixture::MeshData box = fixture::MakeBox(kBoxHalf);
  s.box = MeshOf(box);
  s.ground = MeshOf(fixture::MakePlane(kGroundHalf));
  s.edges = EdgeMeshOf(fixture::BuildEdgeQuads(box));
  // Triangle strip order: bottom left, bottom right, top left, top right.
  const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &s.quad.vertexArray);
  glBindVertexArray(s.quad.vertexArray);
  glGenBuffers(1, &s.quad.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, s.quad.vertices);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  // Four white RGBA texels, which leave the material colours unchanged when multiplied in.
  const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                             255, 255, 255, 255, 255, 255, 255, 255};
  glGenTextures(1, &s.texture);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // GL's default minifying filter expects mipmaps. With just level 0 uploaded, the texture would
  // be incomplete without this line.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // Drawing goes to an offscreen target because the pixels of a hidden window's own buffer are not
  // guaranteed to be kept. Depth shares its buffer with the 8 stencil bits that count shadow
  // volumes.
  glGenRenderbuffers(1, &s.color);
  glBindRenderbuffer(GL_RENDERBUFFER, s.color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
  glGenRenderbuffers(1, &s.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
  glGenFramebuffers(1, &s.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depth);

  D3DXMATRIX view, projection;
  D3DXVECTOR3 eye(kEye.x, kEye.y, kEye.z), at(kLookAt.x, kLookAt.y, kLookAt.z), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // A 45 degree field of view in radians. This projection yields depth 0..w, which the epilogue
  // stretches to GL's -w..w: 0 becomes -w and w stays w.
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 4.0f / 3.0f, 1.0f, 1000.0f);
  // Row vectors multiply from the left, so the transform applied first stands first: world, view,
  // projection.
  s.viewProjection = view * projection;
  for (const Vector3& position : BoxPositions()) {
    s.boxWorlds.push_back(Translation(position));
    s.boxWvps.push_back(s.boxWorlds.back() * s.viewProjection);
  }
}

// The program must be in use, as glUniform writes to the current one. GL_FALSE makes GL read the
// matrix rows as columns, and this transposition is what lets the shaders write M * v for
// row-vector matrices.
void SetMatrices(GLuint program, const D3DXMATRIX& world, const D3DXMATRIX& wvp) {
  glUniformMatrix4fv(glGetUniformLocation(program, "World"), 1, GL_FALSE, &world.m[0][0]);
  glUniformMatrix4fv(glGetUniformLocation(program, "WorldViewProjection"), 1, GL_FALSE,
                     &wvp.m[0][0]);
}

void Frame(Scene& s, SDL_Window* window) {
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  glViewport(0, 0, kWidth, kHeight);
  // glClear obeys the write masks, so all three are opened before it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(1, 1, 1, 1);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  // Objects: boxes, then the plane.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  // The epilogue's negated y mirrors the picture and reverses winding, so triangles that would be
  // clockwise without it count as front faces here.
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glUseProgram(s.lit);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  glUniform4f(glGetUniformLocation(s.lit, "LightPos"), kLight.x, kLight.y, kLight.z, 1.0f);
  glUniform4f(glGetUniformLocation(s.lit, "Ambient"), kBoxAmbient.r, kBoxAmbient.g, kBoxAmbient.b, 1);
  glUniform4f(glGetUniformLocation(s.lit, "Diffuse"), kBoxDiffuse.r, kBoxDiffuse.g, kBoxDiffuse.b, 1);
  glBindVertexArray(s.box.vertexArray);
  for (size_t i = 0; i < s.boxWorlds.size(); ++i) {
    SetMatrices(s.lit, s.boxWorlds[i], s.boxWvps[i]);
    glDrawElements(GL_TRIANGLES, s.box.count, GL_UNSIGNED_SHORT, nullptr);
  }
  D3DXMATRIX identity;
  glUniform4f(glGetUniformLocation(s.lit, "Ambient"), kGroundAmbient.r, kGroundAmbient.g,
              kGroundAmbient.b, 1);
  glUniform4f(glGetUniformLocation(s.lit, "Diffuse"), kGroundDiffuse.r, kGroundDiffuse.g,
              kGroundDiffuse.b, 1);
  // The plane has no placement of its own, so the view-projection serves as its full product.
  SetMatrices(s.lit, identity, s.viewProjection);
  glBindVertexArray(s.ground.vertexArray);
  glDrawElements(GL_TRIANGLES, s.ground.count, GL_UNSIGNED_SHORT, nullptr);

  // Shadow volumes into the stencil buffer.
  glUseProgram(s.volume);
  glUniformMatrix4fv(glGetUniformLocation(s.volume, "ViewProjection"), 1, GL_FALSE,
                     &s.viewProjection.m[0][0]);
  glUniform4f(glGetUniformLocation(s.volume, "LightPos"), kLight.x, kLight.y, kLight.z, 1.0f);
  glUniform1f(glGetUniformLocation(s.volume, "ExtrudeLength"), kExtrudeLength);
  // Volumes may change nothing but the stencil: the depth buffer has to keep the visible surfaces
  // they are tested against.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  // Strictly less, so a volume face lying exactly on a drawn surface is not counted.
  glDepthFunc(GL_LESS);
  // Both sides of the volumes must reach the stencil, and one draw covers them.
  glDisable(GL_CULL_FACE);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  // Faces in front of the visible surface count: front +1, back -1. A surface inside a volume has
  // passed the front face alone and holds 1; one behind the whole volume gets 1 - 1 = 0. Wrapping
  // keeps the sum right in either draw order: back first goes 0, 255, 0, where clamping at 0 would
  // end at 1.
  glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
  glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
  glBindVertexArray(s.edges.vertexArray);
  for (size_t i = 0; i < s.boxWorlds.size(); ++i) {
    SetMatrices(s.volume, s.boxWorlds[i], s.boxWvps[i]);
    glDrawElements(GL_TRIANGLES, s.edges.count, GL_UNSIGNED_SHORT, nullptr);
  }

  // Darkening where the count is not zero.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The quad must cover shadowed pixels whatever their depth; the stencil alone selects them.
  glDisable(GL_DEPTH_TEST);
  glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glEnable(GL_BLEND);
  // Black blended over the picture scales it by 1 - alpha: at an alpha of 0.25, a value of 0.8
  // becomes 0.6. One quad is drawn after the counting, so overlapping shadows do not darken twice.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(s.dark);
  glUniform4f(glGetUniformLocation(s.dark, "Color"), 0, 0, 0, kShadowAlpha);
  glBindVertexArray(s.quad.vertexArray);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // Blending and stencil testing would otherwise carry over into the next frame's boxes.
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);

  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The offscreen rows are stored top first, so the target's y range is given reversed to turn the
  // picture upright. The window's drawable may differ in size, hence the scaling blit.
  glBlitFramebuffer(0, 0, kWidth, kHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  SDL_GL_SwapWindow(window);
}

}  // namespace

// Centres the grid on the origin: a side of 4 with a spacing of 10 would start at -15 and give
// -15, -5, 5, 15. Raising the centres by kBoxHalf puts the undersides at y = 0.
std::vector<Vector3> BoxPositions() {
  std::vector<Vector3> positions;
  float start = -kSpacing * float(kGridSide - 1) / 2.0f;
  for (int row = 0; row < kGridSide; ++row) {
    for (int column = 0; column < kGridSide; ++column) {
      positions.emplace_back(start + kSpacing * float(column), kBoxHalf,
                             start + kSpacing * float(row));
    }
  }
  return positions;
}

// Returns frames per second from the median frame time, or 0 when video, window or context cannot
// be had or no frame is timed.
double RunRawGL(int frames) {
  if (!win32::InitVideo()) return 0.0;
  SDL_Window* window = SDL_CreateWindow("", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    if (window) SDL_DestroyWindow(window);
    return 0.0;
  }
  SDL_GL_MakeCurrent(window, context);
  // Without this, swaps could wait for the display and the figure would show its refresh rate.
  SDL_GL_SetSwapInterval(0);
  Scene scene;
  Build(scene);
  // An untimed first frame, which keeps first-use costs in the driver out of the samples.
  Frame(scene, window);
  std::vector<double> seconds;
  for (int i = 0; i < frames; ++i) {
    auto start = Clock::now();
    Frame(scene, window);
    // GL calls may return before the work is done; waiting here makes the sample cover the whole
    // frame.
    glFinish();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  // GL objects are deleted while their context is still current; the context then goes before its
  // window.
  DeleteMesh(scene.box);
  DeleteMesh(scene.ground);
  DeleteMesh(scene.edges);
  DeleteMesh(scene.quad);
  glDeleteProgram(scene.lit);
  glDeleteProgram(scene.volume);
  glDeleteProgram(scene.dark);
  glDeleteTextures(1, &scene.texture);
  glDeleteFramebuffers(1, &scene.framebuffer);
  glDeleteRenderbuffers(1, &scene.color);
  glDeleteRenderbuffers(1, &scene.depth);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  std::sort(seconds.begin(), seconds.end());
  // With an even number of samples this takes the upper of the middle two: index 300 of 600. A
  // median of 0.002 s gives 500 frames per second.
  double median = seconds.empty() ? 0.0 : seconds[seconds.size() / 2];
  return median > 0.0 ? 1.0 / median : 0.0;
}

}  // namespace bench
