// The fixed-function subset as generated GL programs: one per combination
// of vertex inputs and stage settings, made on first use.

#include <cstring>
#include <string>

#include "platform/d3d9/Internal.h"

namespace d3d9 {
namespace {

using Decl = IDirect3DVertexDeclaration9;

// Bits of a program key.
enum : uint64_t {
  // Bits 0 to 10 are flags, 11 to 14 hold the alpha test, 15 to 30 stage 0 and 31 to 46 stage 1,
  // so a key needs 47 bits. A new flag must not overlap a shifted field, or two different states
  // would share one program.
  kKeyPositionT = 1ull << 0,
  kKeyColor = 1ull << 1,
  kKeyTex0 = 1ull << 2,
  kKeyTex1 = 1ull << 3,
  kKeyPSize = 1ull << 4,
  kKeyLighting = 1ull << 5,
  kKeySprite = 1ull << 6,
  kKeyPointScale = 1ull << 7,
  kKeyLitVertexAlpha = 1ull << 8,
  kKeyStage0Texture = 1ull << 9,
  kKeyStage1Texture = 1ull << 10,
  kAlphaTestShift = 11,  // 4 bits: 0 off, else the compare function
  kStage0Shift = 15,     // 16 bits per stage
  kStage1Shift = 31,
};

// Packs one stage into 16 bits: colour op in bits 0 to 3, its arguments in 4 to 5 and 6 to 7, then
// the alpha op and arguments in the same order from bit 8. Modulating texture by current gives 4 |
// 2 << 4 | 1 << 6 = 0x64 for the colour half. StageCode unpacks the same layout, so the two must
// change together.
uint64_t StageKey(const uint32_t* stage) {
  return (uint64_t(stage[D3DTSS_COLOROP] & 0xF)) | (uint64_t(stage[D3DTSS_COLORARG1] & 0x3) << 4) |
         (uint64_t(stage[D3DTSS_COLORARG2] & 0x3) << 6) |
         (uint64_t(stage[D3DTSS_ALPHAOP] & 0xF) << 8) |
         (uint64_t(stage[D3DTSS_ALPHAARG1] & 0x3) << 12) |
         (uint64_t(stage[D3DTSS_ALPHAARG2] & 0x3) << 14);
}

// Yields a GLSL expression, not a value; part is the swizzle, ".rgb" or ".a". FragmentSource
// starts "current" as the diffuse colour, so at stage 0 both names read the same value.
std::string Argument(uint32_t argument, int stage, const char* part) {
  std::string value;
  switch (argument) {
    case D3DTA_DIFFUSE: value = "diffuse"; break;
    case D3DTA_TEXTURE: value = "texel" + std::to_string(stage); break;
    case D3DTA_TFACTOR: value = "uTextureFactor"; break;
    default: value = "current"; break;
  }
  return value + part;
}

std::string Operation(uint32_t op, const std::string& a, const std::string& b) {
  switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE2X: return "clamp(" + a + " * " + b + " * 2.0, 0.0, 1.0)";
    case D3DTOP_MODULATE4X: return "clamp(" + a + " * " + b + " * 4.0, 0.0, 1.0)";
    case D3DTOP_ADD: return "clamp(" + a + " + " + b + ", 0.0, 1.0)";
    default: return a + " * " + b;
  }
}

std::string StageCode(uint64_t key, int stage) {
  uint64_t bits = key >> (stage == 0 ? kStage0Shift : kStage1Shift);
  uint32_t colorOp = bits & 0xF, colorA = (bits >> 4) & 3, colorB = (bits >> 6) & 3;
  uint32_t alphaOp = (bits >> 8) & 0xF, alphaA = (bits >> 12) & 3, alphaB = (bits >> 14) & 3;
  std::string s = std::to_string(stage);
  bool textured = key & (stage == 0 ? kKeyStage0Texture : kKeyStage1Texture);
  // The texel is declared outside the braces below, so its name carries the stage number. Without
  // a texture it is white, which leaves the other operand of a modulate unchanged.
  std::string code = "  vec4 texel" + s + " = " +
                     (textured ? "texture(uTexture" + s + ", coord" + s + ")" : "vec4(1.0)") +
                     ";\n";
  // The braces let both stages declare their own "result". Starting from "current" keeps the
  // incoming alpha when the alpha op is disabled.
  code += "  {\n    vec4 result = current;\n";
  code += "    result.rgb = " +
          Operation(colorOp, Argument(colorA, stage, ".rgb"), Argument(colorB, stage, ".rgb")) +
          ";\n";
  if (alphaOp != D3DTOP_DISABLE) {
    code += "    result.a = " +
            Operation(alphaOp, Argument(alphaA, stage, ".a"), Argument(alphaB, stage, ".a")) +
            ";\n";
  }
  code += "    current = result;\n  }\n";
  return code;
}

std::string VertexSource(uint64_t key) {
  std::string code = VertexPrelude();
  code += R"(uniform mat4 uWorldViewProjection;
uniform mat4 uWorldView;
uniform vec4 uViewport;
uniform vec4 uPointParameters;
uniform vec3 uPointScale;
out vec4 vColor;
out vec2 vTex0;
out vec2 vTex1;
void zxMain() {
)";
  // Pretransformed positions arrive in pixels with 1/w in the fourth component. The half pixel
  // moves Direct3D 9 pixel centres, at whole numbers, onto GL's: with X = 0 and a width of 640, x
  // = 319.5 gives 320 / 640 * 2 - 1 = 0. Multiplying by w cancels GL's later divide while keeping
  // perspective-correct interpolation; a stored zero counts as w = 1.
  if (key & kKeyPositionT) {
    code += R"(  vec4 p = inPosition;
  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
  vec2 ndc = vec2((p.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,
                  1.0 - (p.y + 0.5 - uViewport.y) / uViewport.w * 2.0);
  gl_Position = vec4(ndc * w, p.z * w, w);
)";
  } else {
    code += "  gl_Position = mul(vec4(inPosition.xyz, 1.0), uWorldViewProjection);\n";
  }
  code += (key & kKeyColor) ? "  vec4 c = inColor0;\n" : "  vec4 c = vec4(1.0);\n";
  if (key & kKeyLighting) {
    // No lights: the lit colour is black; alpha follows the diffuse source.
    code += (key & kKeyLitVertexAlpha) ? "  c = vec4(0.0, 0.0, 0.0, c.a);\n"
                                       : "  c = vec4(0.0);\n";
  }
  code += "  vColor = c;\n";
  code += (key & kKeyTex0) ? "  vTex0 = inTexCoord0;\n" : "  vTex0 = vec2(0.0);\n";
  // Must follow the vTex0 line, because a vertex without a second coordinate set reuses the first.
  code += (key & kKeyTex1) ? "  vTex1 = inTexCoord1;\n" : "  vTex1 = vTex0;\n";
  code += (key & kKeyPSize) ? "  float size = inPSize;\n" : "  float size = uPointParameters.x;\n";
  // Direct3D's point scaling: viewport height * size * sqrt(1 / (A + B*d + C*d*d)), with d the
  // eye-space distance. With height 600, size 0.5, A = B = 0, C = 1 and d = 10 that is 600 * 0.5 *
  // 0.1 = 30 pixels. The max avoids a division by zero when all factors are 0.
  if (key & kKeyPointScale) {
    code += R"(  float d = length(mul(vec4(inPosition.xyz, 1.0), uWorldView).xyz);
  float scale = uPointScale.x + uPointScale.y * d + uPointScale.z * d * d;
  size = uPointParameters.w * size * sqrt(1.0 / max(scale, 1e-12));
)";
  }
  code += "  gl_PointSize = clamp(size, uPointParameters.y, uPointParameters.z);\n}\n";
  code += VertexEpilogue();
  return code;
}

std::string FragmentSource(uint64_t key) {
  std::string code = FragmentPrelude();
  code += R"(in vec4 vColor;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform float uAlphaReference;
uniform vec4 uTextureFactor;
void main() {
  vec4 diffuse = vColor;
  vec4 current = diffuse;
)";
  if (key & kKeySprite) {
    code += "  vec2 coord0 = gl_PointCoord;\n  vec2 coord1 = gl_PointCoord;\n";
  } else {
    code += "  vec2 coord0 = vTex0;\n  vec2 coord1 = vTex1;\n";
  }
  uint64_t stage0Op = (key >> kStage0Shift) & 0xF;
  uint64_t stage1Op = (key >> kStage1Shift) & 0xF;
  // The first disabled colour op ends the chain, so stage 1 runs only if stage 0 does. With stage
  // 0 disabled the output is the diffuse colour.
  if (stage0Op != D3DTOP_DISABLE) {
    code += StageCode(key, 0);
    if (stage1Op != D3DTOP_DISABLE) code += StageCode(key, 1);
  }
  uint32_t alphaTest = (key >> kAlphaTestShift) & 0xF;
  // Neither 0 (test off) nor ALWAYS can reject a pixel, so neither emits a test. The table below
  // is indexed by the compare value and has no entry for ALWAYS.
  if (alphaTest != 0 && alphaTest != D3DCMP_ALWAYS) {
    static const char* const kCompare[] = {"", "false", "<", "==", "<=", ">", "!=", ">="};
    // Alpha is rounded to a whole number from 0 to 255 so that equality tests work against the
    // integer reference: 0.5 becomes floor(127.5 + 0.5) = 128.
    std::string test = alphaTest == D3DCMP_NEVER
                           ? "false"
                           : "floor(current.a * 255.0 + 0.5) " + std::string(kCompare[alphaTest]) +
                                 " uAlphaReference";
    code += "  if (!(" + test + ")) discard;\n";
  }
  code += "  outColor = current;\n}\n";
  return code;
}

// A failed build returns program 0 with every location at -1, and the caller stores that too, so
// the same key is not compiled again on each draw.
FixedProgram MakeProgram(uint64_t key) {
  FixedProgram program;
  std::string log;
  program.program = BuildProgram(VertexSource(key), FragmentSource(key), &log);
  if (!program.program) {
    std::fprintf(stderr, "d3d9: fixed-function program failed: %s\n", log.c_str());
    return program;
  }
  GLuint p = program.program;
  // A uniform the generated code doesn't use may get location -1, which glUniform calls ignore;
  // that is why the caller can set some uniforms without checking the key.
  program.worldViewProjection = glGetUniformLocation(p, "uWorldViewProjection");
  program.worldView = glGetUniformLocation(p, "uWorldView");
  program.viewport = glGetUniformLocation(p, "uViewport");
  program.pointParameters = glGetUniformLocation(p, "uPointParameters");
  program.pointScale = glGetUniformLocation(p, "uPointScale");
  program.alphaReference = glGetUniformLocation(p, "uAlphaReference");
  program.textureFactor = glGetUniformLocation(p, "uTextureFactor");
  // glUniform1i acts on the current program, so it must be bound first. The sampler units are set
  // once here and match the units BindFixedFunction binds the stage textures to.
  glUseProgram(p);
  glUniform1i(glGetUniformLocation(p, "uTexture0"), 0);
  glUniform1i(glGetUniformLocation(p, "uTexture1"), 1);
  return program;
}

// Row-major product for row vectors: a applies first, then b. out must not overlap either input,
// since entries are written while the inputs are still being read.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, float* out) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out[4 * r + c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                       a.m[r][3] * b.m[3][c];
    }
  }
}

// GL folds both Direct3D filters into one value: linear min with point mip gives
// GL_LINEAR_MIPMAP_NEAREST. Anisotropic counts as linear, and without a mip filter only the base
// level is sampled.
GLint MinFilter(uint32_t minFilter, uint32_t mipFilter) {
  bool linear = minFilter != D3DTEXF_POINT && minFilter != D3DTEXF_NONE;
  switch (mipFilter) {
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

GLint Wrap(uint32_t address) {
  switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

}  // namespace

void ApplySamplerStates(GLuint sampler, const uint32_t* states) {
  uint32_t mag = states[D3DSAMP_MAGFILTER];
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                      mag == D3DTEXF_POINT || mag == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                      MinFilter(states[D3DSAMP_MINFILTER], states[D3DSAMP_MIPFILTER]));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, Wrap(states[D3DSAMP_ADDRESSU]));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, Wrap(states[D3DSAMP_ADDRESSV]));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, Wrap(states[D3DSAMP_ADDRESSW]));
  glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(states[D3DSAMP_MIPMAPLODBIAS]));
}

// Turns device state into a key, finds or builds its program, then binds samplers and textures and
// sends uniforms. The program must be in use before any uniform is set. A vertex declaration has
// to be set, as it is dereferenced at once.
void IDirect3DDevice9::BindFixedFunction() {
  DeviceCore& core = *mCore;
  const uint32_t* rs = mState.renderStates;
  uint32_t inputs = mDeclaration->InputMask();
  uint64_t key = 0;
  if (inputs & Decl::kInputPositionT) key |= kKeyPositionT;
  if (inputs & Decl::kInputColor) key |= kKeyColor;
  if (inputs & Decl::kInputTex0) key |= kKeyTex0;
  if (inputs & Decl::kInputTex1) key |= kKeyTex1;
  if (inputs & Decl::kInputPSize) key |= kKeyPSize;
  // Pretransformed vertices bypass lighting and point scaling, as both belong to the transform
  // step they skip.
  if (rs[D3DRS_LIGHTING] && !(inputs & Decl::kInputPositionT)) {
    key |= kKeyLighting;
    if (rs[D3DRS_COLORVERTEX] && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1) {
      key |= kKeyLitVertexAlpha;
    }
  }
  if (rs[D3DRS_POINTSPRITEENABLE]) key |= kKeySprite;
  if (rs[D3DRS_POINTSCALEENABLE] && !(inputs & Decl::kInputPositionT)) key |= kKeyPointScale;
  if (rs[D3DRS_ALPHATESTENABLE]) key |= uint64_t(rs[D3DRS_ALPHAFUNC] & 0xF) << kAlphaTestShift;
  GLuint textures[2] = {0, 0};
  for (int stage = 0; stage < 2; ++stage) {
    IDirect3DBaseTexture9* texture = mTextures[stage];
    // Any texture other than a 2D one is treated as none, since the generated code samples through
    // sampler2D.
    if (texture && texture->GetType() == D3DRTYPE_TEXTURE) {
      textures[stage] = texture->Storage().name;
      key |= stage == 0 ? kKeyStage0Texture : kKeyStage1Texture;
    }
  }
  key |= StageKey(mState.stageStates[0]) << kStage0Shift;
  key |= StageKey(mState.stageStates[1]) << kStage1Shift;

  auto found = core.fixedPrograms.find(key);
  if (found == core.fixedPrograms.end()) {
    found = core.fixedPrograms.emplace(key, MakeProgram(key)).first;
    // MakeProgram binds a new program directly with glUseProgram, bypassing the cache, so the
    // cache is updated here to match.
    core.cache.program = found->second.program;
  }
  FixedProgram& program = found->second;
  core.UseProgram(program.program);

  if (mDirty & kDirtySamplers) {
    for (uint32_t stage = 0; stage < 2; ++stage) {
      ApplySamplerStates(core.stageSamplers[stage], mState.samplerStates[stage]);
    }
    mDirty &= ~kDirtySamplers;
  }
  for (int stage = 0; stage < 2; ++stage) {
    // A stage without a texture has its key bit clear and its shader never samples the unit, so
    // whatever is bound there can stay.
    if (!textures[stage]) continue;
    core.BindTexture(stage, GL_TEXTURE_2D, textures[stage]);
    core.BindSampler(stage, core.stageSamplers[stage]);
  }

  // Uniform values belong to a program, so each one remembers the transform version it last
  // received. One that sat unused while matrices changed is refreshed on its next use. A new
  // program starts at 0, so its first upload relies on mTransformVersion not being 0.
  if (program.transformVersion != mTransformVersion) {
    float worldView[16];
    Multiply(mState.world, mState.view, worldView);
    D3DMATRIX wv;
    std::memcpy(wv.m, worldView, sizeof(worldView));
    Multiply(wv, mState.projection, mWorldViewProjection);
    glUniformMatrix4fv(program.worldViewProjection, 1, GL_FALSE, mWorldViewProjection);
    glUniformMatrix4fv(program.worldView, 1, GL_FALSE, worldView);
    program.transformVersion = mTransformVersion;
  }
  if (key & kKeyPositionT) {
    const D3DVIEWPORT9& v = mState.viewport;
    glUniform4f(program.viewport, float(v.X), float(v.Y), float(v.Width), float(v.Height));
  }
  // The float states are stored as raw bits, hence BitsFloat. The fourth value is the viewport
  // height, used by the point scale formula.
  glUniform4f(program.pointParameters, BitsFloat(rs[D3DRS_POINTSIZE]),
              BitsFloat(rs[D3DRS_POINTSIZE_MIN]), BitsFloat(rs[D3DRS_POINTSIZE_MAX]),
              float(mState.viewport.Height));
  if (key & kKeyPointScale) {
    glUniform3f(program.pointScale, BitsFloat(rs[D3DRS_POINTSCALE_A]),
                BitsFloat(rs[D3DRS_POINTSCALE_B]), BitsFloat(rs[D3DRS_POINTSCALE_C]));
  }
  // The reference stays in 0 to 255 to match the rounded alpha in the shader.
  if (key >> kAlphaTestShift & 0xF) glUniform1f(program.alphaReference, float(rs[D3DRS_ALPHAREF] & 0xFF));
  // The factor is packed as 0xAARRGGBB: 0x80FF4000 gives red 1.0, green 64 / 255, blue 0 and alpha
  // 128 / 255.
  uint32_t factor = rs[D3DRS_TEXTUREFACTOR];
  glUniform4f(program.textureFactor, float((factor >> 16) & 0xFF) / 255.0f,
              float((factor >> 8) & 0xFF) / 255.0f, float(factor & 0xFF) / 255.0f,
              float(factor >> 24) / 255.0f);
}

}  // namespace d3d9
