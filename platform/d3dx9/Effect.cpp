// Effects at run time: creation, parameters, techniques and passes.

#include <cstring>

#include "platform/d3dx9/EffectInternal.h"
#include "platform/win32/Files.h"

namespace d3dx9 {
namespace {

// Runs a built effect: it holds parameter values, lets a caller choose a technique and walk its
// passes, and hands each pass to the device. Setters write into a ParameterValue and stamp it with
// a fresh number from this counter; BindForDraw compares that stamp with the one the pass last
// uploaded and sends only uniforms that changed. A draw sequence runs Begin, BeginPass, EndPass,
// End, with the technique fixed from Begin to End. The counter starts at 1 because new bindings
// record 0, which marks them as not uploaded.
uint64_t gNextVersion = 1;

}  // namespace

bool ParameterTypeOf(const std::string& name, ParameterType* type) {
  // The order has to match the ParameterType enumerators, since the index is cast straight to the
  // type; UniformText keeps a second list in the same order. An unknown name leaves *type as it
  // was.
  static const char* const kNames[] = {"float", "vec2", "vec3",      "vec4",       "mat4",
                                       "int",   "bool", "sampler2D", "samplerCube"};
  for (int i = 0; i < 9; ++i) {
    if (name == kNames[i]) {
      *type = static_cast<ParameterType>(i);
      return true;
    }
  }
  return false;
}

bool IsSampler(ParameterType type) {
  return type == ParameterType::kSampler2D || type == ParameterType::kSamplerCube;
}

// Integer types and samplers give 0, which SetVector and GetVector use to refuse them.
int FloatsPerElement(ParameterType type) {
  switch (type) {
    case ParameterType::kFloat: return 1;
    case ParameterType::kVec2: return 2;
    case ParameterType::kVec3: return 3;
    case ParameterType::kVec4: return 4;
    case ParameterType::kMat4: return 16;
    default: return 0;
  }
}

ParameterValue::ParameterValue(ParameterType type_, int count_) : type(type_), count(count_) {
  floats.assign(size_t(FloatsPerElement(type)) * size_t(count), 0.0f);
  if (type == ParameterType::kInt || type == ParameterType::kBool) ints.assign(size_t(count), 0);
  if (type == ParameterType::kMat4) {
    for (int i = 0; i < count; ++i) {
      // Matrices start as identity: the diagonal of a 4x4 matrix lies at offsets 0, 5, 10 and 15.
      for (int d = 0; d < 4; ++d) floats[size_t(i) * 16 + size_t(d) * 5] = 1.0f;
    }
  }
  Changed();
}

ParameterValue::~ParameterValue() {
  if (texture) texture->Release();
}

// The counter is shared by all values, so two changes don't get the same stamp, and a pooled value
// changed through one effect is noticed by the passes of the others.
void ParameterValue::Changed() { version = gNextVersion++; }

// ---- buffers and pools ----

ID3DXBuffer* ID3DXBuffer::FromText(const std::string& text) {
  auto* buffer = new ID3DXBuffer();
  buffer->mData.assign(text.begin(), text.end());
  // The closing zero lets callers read the text as a C string.
  buffer->mData.push_back(0);
  return buffer;
}

HRESULT D3DXCreateBuffer(uint32_t size, ID3DXBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = new ID3DXBuffer();
  (*buffer)->mData.assign(size, 0);
  return D3D_OK;
}

std::shared_ptr<ParameterValue> ID3DXEffectPool::Find(const std::string& name) const {
  for (const auto& [key, value] : mValues) {
    if (key == name) return value;
  }
  return nullptr;
}

void ID3DXEffectPool::Add(const std::string& name, std::shared_ptr<ParameterValue> value) {
  mValues.emplace_back(name, std::move(value));
}

HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool) {
  if (!pool) return D3DERR_INVALIDCALL;
  *pool = new ID3DXEffectPool();
  return D3D_OK;
}

// ---- creation ----

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* file, const void* defines,
                                  void* include, uint32_t flags, ID3DXEffectPool* pool,
                                  ID3DXEffect** effect, ID3DXBuffer** errors) {
  // Cleared before the argument checks, so a caller that gets a failure without text finds null
  // here.
  if (errors) *errors = nullptr;
  if (!device || !file || !effect) return D3DERR_INVALIDCALL;
  *effect = nullptr;
  win32::WholeFile read = win32::ReadWholeFile(file);
  if (!read) {
    if (errors) *errors = ID3DXBuffer::FromText(std::string(file) + ": error: the file " + read.error + "\n");
    return E_FAIL;
  }
  EffectSource source;
  std::string problems;
  if (!ParseEffect(std::string(read.bytes.begin(), read.bytes.end()), file, &source, &problems)) {
    if (errors) *errors = ID3DXBuffer::FromText(problems);
    return E_FAIL;
  }
  auto* result = new ID3DXEffect(device, pool);
  EffectBuilder builder(result, file, &problems);
  if (!builder.Build(source)) {
    result->Release();
    if (errors) *errors = ID3DXBuffer::FromText(problems);
    return E_FAIL;
  }
  *effect = result;
  return D3D_OK;
}

ID3DXEffect::ID3DXEffect(IDirect3DDevice9* device, ID3DXEffectPool* pool)
    : mDevice(device), mCore(device->SharedCore()), mPool(pool) {
  mDevice->AddRef();
  if (mPool) mPool->AddRef();
}

ID3DXEffect::~ID3DXEffect() {
  mCore->MakeCurrent();
  for (auto& technique : mTechniques) {
    for (auto& pass : technique->passes) {
      // The device may still point at this pass, so the pointer has to be taken away before the
      // pass is freed.
      if (mDevice->GetShaderPass() == pass.get()) mDevice->SetShaderPass(nullptr);
    }
  }
  for (auto& parameter : mParameters) {
    if (parameter->sampler) {
      for (auto& unit : mCore->cache.units) {
        // GL unbinds a deleted sampler by itself and may hand its name out again, so the cached
        // record is reset to match.
        if (unit.sampler == parameter->sampler) unit.sampler = 0;
      }
      glDeleteSamplers(1, &parameter->sampler);
    }
  }
  // Passes are destroyed here, while mCore and the device are still held, because their destructor
  // calls into the core.
  mTechniques.clear();
  mParameters.clear();
  if (mPool) mPool->Release();
  mDevice->Release();
}

EffectPass::~EffectPass() {
  if (!program) return;
  core->MakeCurrent();
  // GL keeps a deleted program alive while it is current, so it is unbound first, which also keeps
  // its name from lingering in the cache.
  if (core->cache.program == program) core->UseProgram(0);
  glDeleteProgram(program);
}

// ---- lookups ----

ID3DXEffect::Parameter* ID3DXEffect::Find(D3DXHANDLE handle) {
  if (!handle) return nullptr;
  // Handles are the c_str() pointers of the stored names. The first loop recognises such a pointer
  // without comparing text; the second accepts a plain name from the caller.
  for (auto& parameter : mParameters) {
    if (parameter->name.c_str() == handle) return parameter.get();
  }
  for (auto& parameter : mParameters) {
    if (parameter->name == handle) return parameter.get();
  }
  return nullptr;
}

int ID3DXEffect::FindTechnique(D3DXHANDLE handle) const {
  if (!handle) return -1;
  for (size_t i = 0; i < mTechniques.size(); ++i) {
    if (mTechniques[i]->name.c_str() == handle) return static_cast<int>(i);
  }
  for (size_t i = 0; i < mTechniques.size(); ++i) {
    if (mTechniques[i]->name == handle) return static_cast<int>(i);
  }
  return -1;
}

D3DXHANDLE ID3DXEffect::GetParameterByName(D3DXHANDLE parent, const char* name) {
  Parameter* parameter = name ? Find(name) : nullptr;
  return parameter ? parameter->name.c_str() : nullptr;
}

D3DXHANDLE ID3DXEffect::GetTechniqueByName(const char* name) {
  int index = FindTechnique(name);
  return index < 0 ? nullptr : mTechniques[size_t(index)]->name.c_str();
}

D3DXHANDLE ID3DXEffect::GetTechnique(uint32_t index) {
  return index < mTechniques.size() ? mTechniques[index]->name.c_str() : nullptr;
}

D3DXHANDLE ID3DXEffect::GetCurrentTechnique() {
  return mTechniques.empty() ? nullptr : mTechniques[size_t(mCurrent)]->name.c_str();
}

HRESULT ID3DXEffect::SetTechnique(D3DXHANDLE technique) {
  int index = FindTechnique(technique);
  // Changing the technique between Begin and End would let BeginPass set states that Begin had not
  // saved.
  if (index < 0 || mBegun) return D3DERR_INVALIDCALL;
  mCurrent = index;
  return D3D_OK;
}

// ---- passes ----

HRESULT ID3DXEffect::Begin(uint32_t* passes, uint32_t flags) {
  if (mBegun || mTechniques.empty()) return D3DERR_INVALIDCALL;
  EffectTechnique& technique = *mTechniques[size_t(mCurrent)];
  mSaved.clear();
  if (!(flags & D3DXFX_DONOTSAVESTATE)) {
    // The touched list holds the states that the passes of this technique set, so End can undo
    // them. With D3DXFX_DONOTSAVESTATE mSaved stays empty and End restores nothing.
    for (D3DRENDERSTATETYPE state : technique.touched) {
      uint32_t value = 0;
      mDevice->GetRenderState(state, &value);
      mSaved.emplace_back(state, value);
    }
  }
  if (passes) *passes = static_cast<uint32_t>(technique.passes.size());
  mBegun = true;
  return D3D_OK;
}

HRESULT ID3DXEffect::BeginPass(uint32_t pass) {
  if (!mBegun) return D3DERR_INVALIDCALL;
  EffectTechnique& technique = *mTechniques[size_t(mCurrent)];
  if (pass >= technique.passes.size()) return D3DERR_INVALIDCALL;
  EffectPass& chosen = *technique.passes[pass];
  // States set by an earlier pass and not by this one stay in force until End. Uniforms aren't
  // sent here; BindForDraw reads their values at the time it runs.
  for (auto& [state, value] : chosen.states) mDevice->SetRenderState(state, value);
  mDevice->SetShaderPass(&chosen);
  mActivePass = static_cast<int>(pass);
  return D3D_OK;
}

HRESULT ID3DXEffect::EndPass() {
  if (mActivePass < 0) return D3DERR_INVALIDCALL;
  mDevice->SetShaderPass(nullptr);
  mActivePass = -1;
  return D3D_OK;
}

HRESULT ID3DXEffect::End() {
  if (!mBegun) return D3DERR_INVALIDCALL;
  if (mActivePass >= 0) EndPass();
  for (auto& [state, value] : mSaved) mDevice->SetRenderState(state, value);
  mSaved.clear();
  mBegun = false;
  return D3D_OK;
}

void EffectPass::BindForDraw(DeviceCore& device) {
  // The glUniform calls below write to the current program, so this comes first.
  device.UseProgram(program);
  const auto& parameters = effect->Parameters();
  for (Binding& binding : bindings) {
    ID3DXEffect::Parameter& parameter = *parameters[size_t(binding.parameter)];
    ParameterValue& value = *parameter.value;
    // Texture units are shared between programs, so they are bound on each call, unlike uniforms,
    // which GL keeps inside the program. With no texture set, name 0 is bound to the target the
    // declared type asks for.
    if (binding.unit >= 0) {
      GLenum target =
          parameter.type == ParameterType::kSamplerCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
      GLuint name = 0;
      if (value.texture) {
        target = value.texture->Storage().target;
        name = value.texture->Storage().name;
      }
      device.BindTexture(binding.unit, target, name);
      device.BindSampler(binding.unit, parameter.sampler);
      continue;
    }
    // A value at version 7 is sent once, then skipped until a setter moves it to, say, 12. The
    // record is kept per pass because each program has its own copy of the uniform.
    if (binding.uploaded == value.version) continue;
    binding.uploaded = value.version;
    GLsizei count = GLsizei(value.count);
    const float* floats = value.floats.data();
    switch (value.type) {
      case ParameterType::kFloat: glUniform1fv(binding.location, count, floats); break;
      case ParameterType::kVec2: glUniform2fv(binding.location, count, floats); break;
      case ParameterType::kVec3: glUniform3fv(binding.location, count, floats); break;
      case ParameterType::kVec4: glUniform4fv(binding.location, count, floats); break;
      case ParameterType::kMat4:
        // Sent without transposing: D3DX stores rows for row vectors, and GL, reading the same
        // bytes as columns for column vectors, gets the same transform.
        glUniformMatrix4fv(binding.location, count, GL_FALSE, floats);
        break;
      default: glUniform1iv(binding.location, count, value.ints.data()); break;
    }
  }
  // The viewport has no version stamp, so it is sent each time. The location is negative when the
  // program doesn't use zxViewport.
  if (viewportLocation >= 0) {
    const D3DVIEWPORT9& v = effect->Device()->GetState().viewport;
    glUniform4f(viewportLocation, float(v.X), float(v.Y), float(v.Width), float(v.Height));
  }
}

// ---- parameter values ----

HRESULT ID3DXEffect::SetMatrix(D3DXHANDLE handle, const D3DXMATRIX* matrix) {
  return SetMatrixArray(handle, matrix, 1);
}

HRESULT ID3DXEffect::SetMatrixArray(D3DXHANDLE handle, const D3DXMATRIX* matrices,
                                    uint32_t count) {
  Parameter* parameter = Find(handle);
  if (!parameter || !matrices || parameter->type != ParameterType::kMat4) {
    return D3DERR_INVALIDCALL;
  }
  ParameterValue& value = *parameter->value;
  // Extra matrices are dropped and missing ones keep their old values: 60 given to an array of 50
  // copies 50, and 10 given replace the first 10.
  uint32_t n = std::min<uint32_t>(count, uint32_t(value.count));
  std::memcpy(value.floats.data(), matrices, size_t(n) * sizeof(D3DXMATRIX));
  value.Changed();
  return D3D_OK;
}

HRESULT ID3DXEffect::SetVector(D3DXHANDLE handle, const D3DXVECTOR4* vector) {
  Parameter* parameter = Find(handle);
  if (!parameter || !vector) return D3DERR_INVALIDCALL;
  int n = FloatsPerElement(parameter->type);
  // Only float and the vec types pass. A vec3 takes x, y and z, and an array has just its first
  // element set.
  if (n == 0 || n > 4) return D3DERR_INVALIDCALL;
  const float components[4] = {vector->x, vector->y, vector->z, vector->w};
  std::memcpy(parameter->value->floats.data(), components, size_t(n) * sizeof(float));
  parameter->value->Changed();
  return D3D_OK;
}

HRESULT ID3DXEffect::SetFloat(D3DXHANDLE handle, float number) {
  Parameter* parameter = Find(handle);
  if (!parameter) return D3DERR_INVALIDCALL;
  ParameterValue& value = *parameter->value;
  // Writes the first component only. An int parameter has no floats and takes the number cut
  // towards zero, so 2.9 is stored as 2; matrices and samplers are refused.
  if (!value.floats.empty() && value.type != ParameterType::kMat4) {
    value.floats[0] = number;
  } else if (!value.ints.empty()) {
    value.ints[0] = static_cast<int32_t>(number);
  } else {
    return D3DERR_INVALIDCALL;
  }
  value.Changed();
  return D3D_OK;
}

HRESULT ID3DXEffect::SetInt(D3DXHANDLE handle, int32_t number) {
  Parameter* parameter = Find(handle);
  if (!parameter) return D3DERR_INVALIDCALL;
  ParameterValue& value = *parameter->value;
  // Of the float types only the scalar one accepts an integer; vectors and matrices are refused.
  if (!value.ints.empty()) {
    value.ints[0] = number;
  } else if (value.type == ParameterType::kFloat) {
    value.floats[0] = static_cast<float>(number);
  } else {
    return D3DERR_INVALIDCALL;
  }
  value.Changed();
  return D3D_OK;
}

HRESULT ID3DXEffect::SetBool(D3DXHANDLE handle, int32_t flag) {
  return SetInt(handle, flag ? 1 : 0);
}

HRESULT ID3DXEffect::SetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture) {
  Parameter* parameter = Find(handle);
  if (!parameter || !IsSampler(parameter->type)) return D3DERR_INVALIDCALL;
  ParameterValue& value = *parameter->value;
  // The parameter owns one reference to its texture, given back on replacement or in
  // ~ParameterValue. Setting the same texture again leaves the count alone.
  if (value.texture == texture) return D3D_OK;
  if (texture) texture->AddRef();
  if (value.texture) value.texture->Release();
  value.texture = texture;
  value.Changed();
  return D3D_OK;
}

HRESULT ID3DXEffect::GetMatrix(D3DXHANDLE handle, D3DXMATRIX* matrix) {
  Parameter* parameter = Find(handle);
  if (!parameter || !matrix || parameter->type != ParameterType::kMat4) {
    return D3DERR_INVALIDCALL;
  }
  std::memcpy(matrix->m, parameter->value->floats.data(), sizeof(matrix->m));
  return D3D_OK;
}

HRESULT ID3DXEffect::GetVector(D3DXHANDLE handle, D3DXVECTOR4* vector) {
  Parameter* parameter = Find(handle);
  if (!parameter || !vector) return D3DERR_INVALIDCALL;
  int n = FloatsPerElement(parameter->type);
  if (n == 0 || n > 4) return D3DERR_INVALIDCALL;
  // Components the type lacks read as zero, so a vec2 of (3, 4) comes back as (3, 4, 0, 0).
  float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::memcpy(components, parameter->value->floats.data(), size_t(n) * sizeof(float));
  *vector = D3DXVECTOR4(components[0], components[1], components[2], components[3]);
  return D3D_OK;
}

HRESULT ID3DXEffect::GetFloat(D3DXHANDLE handle, float* number) {
  Parameter* parameter = Find(handle);
  if (!parameter || !number || parameter->value->floats.empty()) return D3DERR_INVALIDCALL;
  *number = parameter->value->floats[0];
  return D3D_OK;
}

HRESULT ID3DXEffect::GetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9** texture) {
  Parameter* parameter = Find(handle);
  if (!parameter || !texture || !IsSampler(parameter->type)) return D3DERR_INVALIDCALL;
  *texture = parameter->value->texture;
  // The caller gets its own reference and has to release it; an unset texture gives null with
  // D3D_OK.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

}  // namespace d3dx9
