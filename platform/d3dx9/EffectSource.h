#pragma once
// The parsed form of an effect file (format in D3DX9Effect.h).

#include <string>
#include <utility>
#include <vector>

namespace d3dx9 {

struct UniformDeclaration {
  std::string type;  // float, vec2, vec3, vec4, mat4, int, bool, sampler2D, samplerCube
  std::string name;
  int arraySize = 0;  // 0: not an array
  bool shared = false;
  std::vector<float> initial;
  int line = 0;
};

struct StateAssignment {
  std::string key;
  std::string value;
  int line = 0;
};

struct SamplerDeclaration {
  std::string name;
  std::vector<StateAssignment> states;
  int line = 0;
};

struct ShaderBlock {
  std::string name;
  bool vertex = true;
  std::string code;
  int line = 0;  // line of the first line of code
};

struct PassDeclaration {
  std::string name;
  std::vector<StateAssignment> states;  // shaders included
  int line = 0;
};

struct TechniqueDeclaration {
  std::string name;
  std::vector<PassDeclaration> passes;
  int line = 0;
};

struct EffectSource {
  std::vector<UniformDeclaration> uniforms;
  std::vector<SamplerDeclaration> samplers;
  std::string common;
  int commonLine = 0;
  std::vector<ShaderBlock> shaders;
  std::vector<TechniqueDeclaration> techniques;
};

// False with the problems in *errors ("file(line): error: ..." lines).
bool ParseEffect(const std::string& text, const std::string& fileName, EffectSource* effect,
                 std::string* errors);

}  // namespace d3dx9
