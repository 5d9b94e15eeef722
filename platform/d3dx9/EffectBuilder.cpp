// From the parsed effect to parameters and GL programs.

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "platform/d3dx9/EffectInternal.h"

namespace d3dx9 {
namespace {

// Turns a parsed effect into live parameters, sampler objects and linked GL programs inside an
// ID3DXEffect. Build makes the parameters first, then the samplers that belong to them, then the
// techniques, because each pass declares the parameters in its GLSL and looks up their locations.
// Words in the source are matched against tables to get Direct3D values. MakePass joins generated
// text and the effect's own code into two shader sources, links them and records which parameters
// the program uses. Errors are collected as text, and a single one makes the build fail.
struct NamedValue {
  const char* name;
  uint32_t value;
};

const NamedValue kCompare[] = {{"Never", D3DCMP_NEVER},     {"Less", D3DCMP_LESS},
                               {"Equal", D3DCMP_EQUAL},     {"LessEqual", D3DCMP_LESSEQUAL},
                               {"Greater", D3DCMP_GREATER}, {"NotEqual", D3DCMP_NOTEQUAL},
                               {"GreaterEqual", D3DCMP_GREATEREQUAL},
                               {"Always", D3DCMP_ALWAYS}};
const NamedValue kBlend[] = {{"Zero", D3DBLEND_ZERO},
                             {"One", D3DBLEND_ONE},
                             {"SrcColor", D3DBLEND_SRCCOLOR},
                             {"InvSrcColor", D3DBLEND_INVSRCCOLOR},
                             {"SrcAlpha", D3DBLEND_SRCALPHA},
                             {"InvSrcAlpha", D3DBLEND_INVSRCALPHA},
                             {"DestAlpha", D3DBLEND_DESTALPHA},
                             {"InvDestAlpha", D3DBLEND_INVDESTALPHA},
                             {"DestColor", D3DBLEND_DESTCOLOR},
                             {"InvDestColor", D3DBLEND_INVDESTCOLOR}};
const NamedValue kBlendOp[] = {{"Add", D3DBLENDOP_ADD},
                               {"Subtract", D3DBLENDOP_SUBTRACT},
                               {"RevSubtract", D3DBLENDOP_REVSUBTRACT},
                               {"Min", D3DBLENDOP_MIN},
                               {"Max", D3DBLENDOP_MAX}};
const NamedValue kStencilOp[] = {{"Keep", D3DSTENCILOP_KEEP},       {"Zero", D3DSTENCILOP_ZERO},
                                 {"Replace", D3DSTENCILOP_REPLACE}, {"IncrSat", D3DSTENCILOP_INCRSAT},
                                 {"DecrSat", D3DSTENCILOP_DECRSAT}, {"Invert", D3DSTENCILOP_INVERT},
                                 {"Incr", D3DSTENCILOP_INCR},       {"Decr", D3DSTENCILOP_DECR}};
const NamedValue kCull[] = {{"None", D3DCULL_NONE}, {"CW", D3DCULL_CW}, {"CCW", D3DCULL_CCW}};
const NamedValue kFill[] = {
    {"Point", D3DFILL_POINT}, {"Wireframe", D3DFILL_WIREFRAME}, {"Solid", D3DFILL_SOLID}};
const NamedValue kBool[] = {{"true", 1}, {"false", 0}};
const NamedValue kFilter[] = {{"None", D3DTEXF_NONE},
                              {"Point", D3DTEXF_POINT},
                              {"Linear", D3DTEXF_LINEAR},
                              {"Anisotropic", D3DTEXF_ANISOTROPIC}};
const NamedValue kAddress[] = {{"Wrap", D3DTADDRESS_WRAP},
                               {"Mirror", D3DTADDRESS_MIRROR},
                               {"Clamp", D3DTADDRESS_CLAMP},
                               {"Border", D3DTADDRESS_BORDER}};

enum class Kind { kBool, kNumber, kCompare, kBlend, kBlendOp, kStencilOp, kCull, kFill };

struct StateInfo {
  const char* name;
  D3DRENDERSTATETYPE state;
  Kind kind;
};

// The render states a pass may set. A key that isn't here is reported as an error, so a new state
// needs a row, with the Kind that tells ParseStateValue how to read its value.
const StateInfo kStates[] = {
    {"ZEnable", D3DRS_ZENABLE, Kind::kBool},
    {"ZWriteEnable", D3DRS_ZWRITEENABLE, Kind::kBool},
    {"ZFunc", D3DRS_ZFUNC, Kind::kCompare},
    {"CullMode", D3DRS_CULLMODE, Kind::kCull},
    {"FillMode", D3DRS_FILLMODE, Kind::kFill},
    {"AlphaBlendEnable", D3DRS_ALPHABLENDENABLE, Kind::kBool},
    {"SrcBlend", D3DRS_SRCBLEND, Kind::kBlend},
    {"DestBlend", D3DRS_DESTBLEND, Kind::kBlend},
    {"BlendOp", D3DRS_BLENDOP, Kind::kBlendOp},
    {"AlphaTestEnable", D3DRS_ALPHATESTENABLE, Kind::kBool},
    {"AlphaRef", D3DRS_ALPHAREF, Kind::kNumber},
    {"AlphaFunc", D3DRS_ALPHAFUNC, Kind::kCompare},
    {"StencilEnable", D3DRS_STENCILENABLE, Kind::kBool},
    {"StencilFunc", D3DRS_STENCILFUNC, Kind::kCompare},
    {"StencilRef", D3DRS_STENCILREF, Kind::kNumber},
    {"StencilMask", D3DRS_STENCILMASK, Kind::kNumber},
    {"StencilWriteMask", D3DRS_STENCILWRITEMASK, Kind::kNumber},
    {"StencilFail", D3DRS_STENCILFAIL, Kind::kStencilOp},
    {"StencilZFail", D3DRS_STENCILZFAIL, Kind::kStencilOp},
    {"StencilPass", D3DRS_STENCILPASS, Kind::kStencilOp},
    {"TwoSidedStencilMode", D3DRS_TWOSIDEDSTENCILMODE, Kind::kBool},
    {"CCW_StencilFunc", D3DRS_CCW_STENCILFUNC, Kind::kCompare},
    {"CCW_StencilFail", D3DRS_CCW_STENCILFAIL, Kind::kStencilOp},
    {"CCW_StencilZFail", D3DRS_CCW_STENCILZFAIL, Kind::kStencilOp},
    {"CCW_StencilPass", D3DRS_CCW_STENCILPASS, Kind::kStencilOp},
    {"ColorWriteEnable", D3DRS_COLORWRITEENABLE, Kind::kNumber},
};

// N is deduced, so a table can grow without other changes. Case is ignored, and without a match
// *value keeps what it held.
template <size_t N>
bool Lookup(const NamedValue (&table)[N], const std::string& name, uint32_t* value) {
  for (const NamedValue& entry : table) {
    if (strcasecmp(entry.name, name.c_str()) == 0) {
      *value = entry.value;
      return true;
    }
  }
  return false;
}

bool ParseNumber(const std::string& text, uint32_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 follows the C prefixes: 0x0F gives 15, 010 gives 8 and 10 gives 10. Anything left after
  // the digits, as in 12px, is refused.
  unsigned long number = std::strtoul(text.c_str(), &end, 0);
  if (*end != '\0') return false;
  *value = static_cast<uint32_t>(number);
  return true;
}

bool ParseStateValue(Kind kind, const std::string& text, uint32_t* value) {
  switch (kind) {
    // Switches may be written as a word or a number, so both true and 1 turn ZEnable on.
    case Kind::kBool: return Lookup(kBool, text, value) || ParseNumber(text, value);
    case Kind::kNumber: return ParseNumber(text, value);
    case Kind::kCompare: return Lookup(kCompare, text, value);
    case Kind::kBlend: return Lookup(kBlend, text, value);
    case Kind::kBlendOp: return Lookup(kBlendOp, text, value);
    case Kind::kStencilOp: return Lookup(kStencilOp, text, value);
    case Kind::kCull: return Lookup(kCull, text, value);
    case Kind::kFill: return Lookup(kFill, text, value);
  }
  return false;
}

// A pass that names this as its vertex shader gets kPreTransformedCode, unless the effect defines
// a vertex shader of that name. The comparison is case-sensitive, unlike that of the state keys.
const char kPreTransformedName[] = "PreTransformed";

// Undoes the viewport for vertices given in pixels, with the reciprocal of w in p.w. For a 640x480
// viewport at the origin, (319.5, 239.5) gains half a pixel and lands at (0, 0), the centre. The
// result is multiplied by w because GL divides by it later; a p.w of 0 counts as w = 1.
// BindForDraw fills zxViewport with x, y, width and height.
const char kClipHelpers[] = R"(uniform vec4 zxViewport;
vec4 PreTransformedToClip(vec4 p) {
  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
  vec2 ndc = vec2((p.x + 0.5 - zxViewport.x) / zxViewport.z * 2.0 - 1.0,
                  1.0 - (p.y + 0.5 - zxViewport.y) / zxViewport.w * 2.0);
  return vec4(ndc * w, p.z * w, w);
}
)";

// Converts the position and passes the rest through. The names starting with "in" aren't declared
// here, so the text placed before this has to declare them.
const char kPreTransformedCode[] = R"(out vec2 vTexCoord0;
out vec2 vTexCoord1;
out vec4 vColor0;
void main() {
  gl_Position = PreTransformedToClip(inPosition);
  vTexCoord0 = inTexCoord0;
  vTexCoord1 = inTexCoord1;
  vColor0 = inColor0;
}
)";

// The vertex stage's main becomes zxMain, which the layer's own main calls.
std::string RenameMain(const std::string& code) {
  // The word boundary keeps names such as domain( from matching, $1 puts back the spacing and
  // bracket, and only the first match is replaced.
  static const std::regex kMain(R"(\bmain(\s*\())");
  return std::regex_replace(code, kMain, "zxMain$1", std::regex_constants::format_first_only);
}

// Makes the GLSL compiler number what follows by the lines of the effect file, as source string 1,
// so its messages can be traced back there.
std::string LineDirective(int line) { return "#line " + std::to_string(line) + " 1\n"; }

}  // namespace

void EffectBuilder::Error(int line, const std::string& message) {
  *mErrors += mFile + "(" + std::to_string(line) + "): error: " + message + "\n";
}

bool EffectBuilder::Build(const EffectSource& source) {
  if (!MakeParameters(source) || !MakeSamplers(source)) return false;
  bool ok = true;
  for (const TechniqueDeclaration& technique : source.techniques) {
    // The call stands before && ok so that it runs even after a failure, and the errors of all
    // techniques are reported together.
    ok = MakeTechnique(source, technique) && ok;
  }
  return ok;
}

bool EffectBuilder::MakeParameters(const EffectSource& source) {
  bool ok = true;
  for (const UniformDeclaration& uniform : source.uniforms) {
    auto parameter = std::make_unique<ID3DXEffect::Parameter>();
    parameter->name = uniform.name;
    ParameterTypeOf(uniform.type, &parameter->type);
    parameter->arraySize = uniform.arraySize;
    parameter->shared = uniform.shared && mEffect->mPool;
    // An arraySize of 0 means a plain uniform, which still holds one element.
    int count = std::max(uniform.arraySize, 1);
    if (parameter->shared) {
      parameter->value = mEffect->mPool->Find(uniform.name);
      // The storage is sized once from type and count, so a vec4[8] can't join a shared vec4[4].
      if (parameter->value &&
          (parameter->value->type != parameter->type || parameter->value->count != count)) {
        Error(uniform.line, "shared '" + uniform.name + "' is declared with another type elsewhere");
        ok = false;
        continue;
      }
    }
    // Initial values apply only when the value is created here; one found in the pool keeps its
    // current contents. Numbers beyond the storage are ignored, and at most one of floats and ints
    // has room, so a number lands in one array.
    if (!parameter->value) {
      parameter->value = std::make_shared<ParameterValue>(parameter->type, count);
      ParameterValue& value = *parameter->value;
      for (size_t i = 0; i < uniform.initial.size(); ++i) {
        if (i < value.floats.size()) value.floats[i] = uniform.initial[i];
        if (i < value.ints.size()) value.ints[i] = static_cast<int32_t>(uniform.initial[i]);
      }
      if (parameter->shared) mEffect->mPool->Add(uniform.name, parameter->value);
    }
    mEffect->mParameters.push_back(std::move(parameter));
  }
  return ok;
}

bool EffectBuilder::MakeSamplers(const EffectSource& source) {
  bool ok = true;
  DeviceCore& core = *mEffect->mCore;
  core.MakeCurrent();
  for (auto& parameter : mEffect->mParameters) {
    if (!IsSampler(parameter->type)) continue;
    // Each sampler starts from linear filtering and wrapping, with the other states 0, and the
    // matching declarations then override these in source order.
    uint32_t states[kSamplerStateCount] = {};
    states[D3DSAMP_MAGFILTER] = states[D3DSAMP_MINFILTER] = states[D3DSAMP_MIPFILTER] =
        D3DTEXF_LINEAR;
    states[D3DSAMP_ADDRESSU] = states[D3DSAMP_ADDRESSV] = states[D3DSAMP_ADDRESSW] =
        D3DTADDRESS_WRAP;
    for (const SamplerDeclaration& sampler : source.samplers) {
      if (sampler.name != parameter->name) continue;
      for (const StateAssignment& state : sampler.states) {
        const std::string& key = state.key;
        bool known = true, read = false;
        if (strcasecmp(key.c_str(), "MinFilter") == 0) {
          read = Lookup(kFilter, state.value, &states[D3DSAMP_MINFILTER]);
        } else if (strcasecmp(key.c_str(), "MagFilter") == 0) {
          read = Lookup(kFilter, state.value, &states[D3DSAMP_MAGFILTER]);
        } else if (strcasecmp(key.c_str(), "MipFilter") == 0) {
          read = Lookup(kFilter, state.value, &states[D3DSAMP_MIPFILTER]);
        } else if (strcasecmp(key.c_str(), "AddressU") == 0) {
          read = Lookup(kAddress, state.value, &states[D3DSAMP_ADDRESSU]);
        } else if (strcasecmp(key.c_str(), "AddressV") == 0) {
          read = Lookup(kAddress, state.value, &states[D3DSAMP_ADDRESSV]);
        } else if (strcasecmp(key.c_str(), "AddressW") == 0) {
          read = Lookup(kAddress, state.value, &states[D3DSAMP_ADDRESSW]);
        } else if (strcasecmp(key.c_str(), "MipMapLodBias") == 0) {
          char* end = nullptr;
          float bias = std::strtof(state.value.c_str(), &end);
          // The text has to be consumed whole and not be empty: strtof leaves end at the start
          // when it finds no number.
          read = *end == '\0' && end != state.value.c_str();
          // Direct3D carries float states as the bits of the float in an integer.
          states[D3DSAMP_MIPMAPLODBIAS] = FloatBits(bias);
        } else {
          known = false;
        }
        if (!known) {
          Error(state.line, "unknown sampler state '" + key + "'");
          ok = false;
        } else if (!read) {
          Error(state.line, "bad value '" + state.value + "' for " + key);
          ok = false;
        }
      }
    }
    glGenSamplers(1, &parameter->sampler);
    ApplySamplerStates(parameter->sampler, states);
  }
  // The loop above starts from the parameters, so a declaration that matches none of them would go
  // unnoticed; this one starts from the declarations.
  for (const SamplerDeclaration& sampler : source.samplers) {
    bool found = false;
    for (auto& parameter : mEffect->mParameters) {
      found = found || (parameter->name == sampler.name && IsSampler(parameter->type));
    }
    if (!found) {
      Error(sampler.line, "'" + sampler.name + "' is not a texture uniform");
      ok = false;
    }
  }
  return ok;
}

// Declares the parameters for both shader stages, in the form uniform mat4 bones[32]; with no
// initial values, since BindForDraw uploads those.
std::string EffectBuilder::UniformText() const {
  std::string text;
  for (const auto& parameter : mEffect->mParameters) {
    // Indexed by ParameterType, so the order has to follow the enum and the list in
    // ParameterTypeOf.
    static const char* const kTypes[] = {"float", "vec2", "vec3",      "vec4",       "mat4",
                                         "int",   "bool", "sampler2D", "samplerCube"};
    text += "uniform ";
    text += kTypes[static_cast<int>(parameter->type)];
    text += " " + parameter->name;
    if (parameter->arraySize > 0) text += "[" + std::to_string(parameter->arraySize) + "]";
    text += ";\n";
  }
  return text;
}

bool EffectBuilder::MakeTechnique(const EffectSource& source,
                                  const TechniqueDeclaration& declaration) {
  auto technique = std::make_unique<EffectTechnique>();
  technique->name = declaration.name;
  bool ok = true;
  for (const PassDeclaration& passDeclaration : declaration.passes) {
    std::unique_ptr<EffectPass> pass = MakePass(source, declaration, passDeclaration);
    if (!pass) {
      ok = false;
      continue;
    }
    // Gathers each state once, however many passes set it, so that Begin saves it once.
    for (auto& [state, value] : pass->states) {
      if (std::find(technique->touched.begin(), technique->touched.end(), state) ==
          technique->touched.end()) {
        technique->touched.push_back(state);
      }
    }
    technique->passes.push_back(std::move(pass));
  }
  mEffect->mTechniques.push_back(std::move(technique));
  return ok;
}

std::unique_ptr<EffectPass> EffectBuilder::MakePass(const EffectSource& source,
                                                    const TechniqueDeclaration& technique,
                                                    const PassDeclaration& declaration) {
  auto pass = std::make_unique<EffectPass>();
  pass->name = declaration.name;
  // The pass only points at its effect and core; the effect owns the pass and keeps the core alive
  // for it.
  pass->effect = mEffect;
  pass->core = mEffect->mCore.get();
  std::string vertexName, fragmentName;
  bool ok = true;
  for (const StateAssignment& state : declaration.states) {
    if (strcasecmp(state.key.c_str(), "VertexShader") == 0) {
      vertexName = state.value;
      continue;
    }
    if (strcasecmp(state.key.c_str(), "PixelShader") == 0 ||
        strcasecmp(state.key.c_str(), "FragmentShader") == 0) {
      fragmentName = state.value;
      continue;
    }
    const StateInfo* info = nullptr;
    for (const StateInfo& candidate : kStates) {
      if (strcasecmp(candidate.name, state.key.c_str()) == 0) info = &candidate;
    }
    uint32_t value = 0;
    if (!info) {
      Error(state.line, "unknown render state '" + state.key + "'");
      ok = false;
    } else if (!ParseStateValue(info->kind, state.value, &value)) {
      Error(state.line, "bad value '" + state.value + "' for " + state.key);
      ok = false;
    } else {
      // Kept in source order, so when a state is written twice the later one wins in BeginPass.
      pass->states.emplace_back(info->state, value);
    }
  }
  const ShaderBlock* vertex = nullptr;
  const ShaderBlock* fragment = nullptr;
  for (const ShaderBlock& shader : source.shaders) {
    // Vertex and fragment shaders are matched separately, so one name may serve both.
    if (shader.vertex && shader.name == vertexName) vertex = &shader;
    if (!shader.vertex && shader.name == fragmentName) fragment = &shader;
  }
  std::string where = "technique '" + technique.name + "' pass '" + declaration.name + "'";
  if (!vertex && vertexName != kPreTransformedName) {
    Error(declaration.line, where + ": no vertex shader '" + vertexName + "'");
    ok = false;
  }
  if (!fragment) {
    Error(declaration.line, where + ": no fragment shader '" + fragmentName + "'");
    ok = false;
  }
  // A missing fragment shader has to stop here because it is dereferenced below; vertex may still
  // be null, which selects the built-in code.
  if (!ok) return nullptr;

  std::string uniforms = UniformText();
  std::string common =
      source.common.empty() ? "" : LineDirective(source.commonLine) + source.common + "\n";
  std::string vertexCode = vertex ? LineDirective(vertex->line) + vertex->code : kPreTransformedCode;
  // Uniforms come before the common code so that its functions can use them. The fragment source
  // gets the same uniforms and common code, but neither the clip helpers nor the renamed main.
  std::string vertexSource = std::string(VertexPrelude()) + kClipHelpers + uniforms + common +
                             RenameMain(vertexCode) + "\n" + VertexEpilogue();
  std::string fragmentSource = std::string(FragmentPrelude()) + uniforms + common +
                               LineDirective(fragment->line) + fragment->code + "\n";
  std::string log;
  DeviceCore& core = *mEffect->mCore;
  core.MakeCurrent();
  pass->program = BuildProgram(vertexSource, fragmentSource, &log);
  if (!pass->program) {
    Error(declaration.line, where + ":\n" + log);
    return nullptr;
  }
  core.UseProgram(pass->program);
  pass->viewportLocation = glGetUniformLocation(pass->program, "zxViewport");
  int unit = 0;
  const auto& parameters = mEffect->mParameters;
  for (size_t i = 0; i < parameters.size(); ++i) {
    GLint location = glGetUniformLocation(pass->program, parameters[i]->name.c_str());
    // Uniforms the linked program doesn't use have no location and get no binding. Units are
    // counted only for the samplers that remain: if the second of three is unused, the first and
    // third get units 0 and 1.
    if (location < 0) continue;
    int parameterUnit = -1;
    if (IsSampler(parameters[i]->type)) {
      parameterUnit = unit++;
      glUniform1i(location, parameterUnit);
    }
    // Stores the index into mParameters, whose order must not change afterwards. The last 0 lies
    // below any real version, so the first BindForDraw uploads the value.
    pass->bindings.push_back({static_cast<int>(i), location, parameterUnit, 0});
  }
  return pass;
}

}  // namespace d3dx9
