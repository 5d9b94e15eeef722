#pragma once
// The compiled form of an effect: parameter values (shared ones live in
// the pool), and per pass a GL program with its bindings and states.

#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/Internal.h"
#include "platform/d3dx9/D3DX9Effect.h"
#include "platform/d3dx9/EffectSource.h"

namespace d3dx9 {

enum class ParameterType { kFloat, kVec2, kVec3, kVec4, kMat4, kInt, kBool, kSampler2D, kSamplerCube };

// False for names that are not a parameter type of the format.
bool ParameterTypeOf(const std::string& name, ParameterType* type);
bool IsSampler(ParameterType type);
// Floats per element (0 for ints, bools and samplers).
int FloatsPerElement(ParameterType type);

// The value of a parameter: one per effect, or one in the pool for shared
// parameters. Every change takes a new version so passes know what to send.
struct ParameterValue {
  ParameterValue(ParameterType type, int count);
  ~ParameterValue();
  ParameterValue(const ParameterValue&) = delete;
  ParameterValue& operator=(const ParameterValue&) = delete;

  void Changed();

  ParameterType type;
  int count;  // elements (1 unless an array)
  std::vector<float> floats;
  std::vector<int32_t> ints;
  IDirect3DBaseTexture9* texture = nullptr;  // one reference
  uint64_t version = 0;
};

struct ID3DXEffect::Parameter {
  std::string name;  // its c_str() is the handle
  ParameterType type;
  int arraySize;
  bool shared;
  std::shared_ptr<ParameterValue> value;
  GLuint sampler = 0;  // sampler object of a texture parameter
};

class EffectPass final : public ShaderPass {
 public:
  ~EffectPass() override;
  void BindForDraw(DeviceCore& core) override;

  struct Binding {
    int parameter;
    GLint location;
    int unit;  // texture unit of a sampler, else -1
    uint64_t uploaded = 0;
  };

  std::string name;
  ID3DXEffect* effect = nullptr;
  DeviceCore* core = nullptr;
  GLuint program = 0;
  GLint viewportLocation = -1;
  std::vector<Binding> bindings;
  std::vector<std::pair<D3DRENDERSTATETYPE, uint32_t>> states;
};

struct EffectTechnique {
  std::string name;  // its c_str() is the handle
  std::vector<std::unique_ptr<EffectPass>> passes;
  std::vector<D3DRENDERSTATETYPE> touched;  // every state a pass sets
};

// Turns a parsed effect into parameters and compiled passes; false with
// the problems added to *errors.
class EffectBuilder {
 public:
  EffectBuilder(ID3DXEffect* effect, const std::string& fileName, std::string* errors)
      : mEffect(effect), mFile(fileName), mErrors(errors) {}
  bool Build(const EffectSource& source);

 private:
  void Error(int line, const std::string& message);
  bool MakeParameters(const EffectSource& source);
  bool MakeSamplers(const EffectSource& source);
  bool MakeTechnique(const EffectSource& source, const TechniqueDeclaration& declaration);
  std::unique_ptr<EffectPass> MakePass(const EffectSource& source,
                                       const TechniqueDeclaration& technique,
                                       const PassDeclaration& declaration);
  std::string UniformText() const;

  ID3DXEffect* mEffect;
  std::string mFile;
  std::string* mErrors;
};

}  // namespace d3dx9
