// Effects in our format: the pool, state saving, handles, compile errors.

#include <fstream>
#include <string>

#include "graphics/DeviceFixture.h"

namespace test {
namespace {

// Exercises the effect interface by compiling small effect sources written to temporary files,
// then checking pixels, render states and return codes. Compile turns a text into an effect that
// joins the fixture's pool, and DrawQuadWith runs that effect's passes over a 16 x 16 rectangle
// which a test can sample with Pixel. The pool is what carries a shared parameter from one effect
// to another within a test. Tests release their own effects; TearDown then releases the pool, and
// only after it the device.
std::string WriteFile(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

// The states in First differ from the ones a test expects after End (depth writes on, blending
// off, CCW culling), so putting them back is visible. One and Zero as blend factors leave the
// shader's colour unchanged although blending is on. No shader reads Unused, which makes it a
// plain value to get and set.
const char kTintEffect[] = R"(// A flat colour over pre-transformed quads.
shared uniform vec4 Tint;
uniform float Unused = 2.5;
vertex VS {
  void main() { gl_Position = PreTransformedToClip(inPosition); }
}
fragment PS {
  void main() { outColor = Tint; }
}
technique First {
  pass P0 {
    VertexShader = VS; PixelShader = PS;
    ZWriteEnable = false; AlphaBlendEnable = true; SrcBlend = One; DestBlend = Zero;
    CullMode = None;
  }
}
technique Second {
  pass { VertexShader = PreTransformed; PixelShader = PS; }
}
)";

class EffectTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(D3DXCreateEffectPool(&pool), D3D_OK);
  }
  void TearDown() override {
    // gtest runs TearDown even after a fatal failure in SetUp, so the pool may still be null here.
    if (pool) pool->Release();
    DeviceTest::TearDown();
  }

  // Returns null when compilation fails; otherwise the caller must release the effect. If errors
  // is given, it receives the message, or an empty string when no buffer came back.
  ID3DXEffect* Compile(const std::string& text, std::string* errors = nullptr) {
    // The counter gives each effect of one test its own file: effect_0.fx, effect_1.fx and so on.
    // It starts at 0 again in the next test, which overwrites those files.
    std::string file = WriteFile("effect_" + std::to_string(counter++) + ".fx", text);
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* buffer = nullptr;
    D3DXCreateEffectFromFileA(device, file.c_str(), nullptr, nullptr, 0, pool, &effect, &buffer);
    // The text is copied into the string here because the next line releases the buffer that holds
    // it.
    if (errors) *errors = buffer ? static_cast<const char*>(buffer->GetBufferPointer()) : "";
    if (buffer) buffer->Release();
    return effect;
  }

  // Draws with whatever technique is current. The rectangle is white, so a tinted pixel can only
  // get its colour from the effect's pixel shader.
  void DrawQuadWith(ID3DXEffect* effect) {
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t i = 0; i < passes; ++i) {
      effect->BeginPass(i);
      FillRect(0, 0, 16, 16, 0xFFFFFFFF);
      effect->EndPass();
    }
    effect->End();
  }

  ID3DXEffectPool* pool = nullptr;
  int counter = 0;
};

TEST_F(EffectTest, SharedParameterSetOnOneEffectReachesTheOthers) {
  ID3DXEffect* setter = Compile(kTintEffect);
  ID3DXEffect* drawer = Compile(kTintEffect);
  ASSERT_NE(setter, nullptr);
  ASSERT_NE(drawer, nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  D3DXVECTOR4 red(1, 0, 0, 1);
  // Only setter is given a value and only drawer draws, so the red pixel shows that Tint travelled
  // through the pool.
  setter->SetVector("Tint", &red);
  DrawQuadWith(drawer);
  EXPECT_EQ(Pixel(8, 8), 0xFFFF0000u);
  D3DXVECTOR4 green(0, 1, 0, 1);
  // Changing Tint after drawer has already drawn once catches a value that is fetched only at
  // creation or at the first draw.
  setter->SetVector("Tint", &green);
  DrawQuadWith(drawer);
  EXPECT_EQ(Pixel(8, 8), 0xFF00FF00u);
  setter->Release();
  drawer->Release();
}

TEST_F(EffectTest, EndPutsBackTheStatesThePassesSet) {
  ID3DXEffect* effect = Compile(kTintEffect);
  ASSERT_NE(effect, nullptr);
  auto state = [&](D3DRENDERSTATETYPE s) {
    uint32_t value = 0;
    device->GetRenderState(s, &value);
    return value;
  };
  uint32_t passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  // Both techniques have one pass, but only First sets the states checked below, so it must be
  // current without a call to SetTechnique.
  EXPECT_EQ(passes, 1u);
  effect->BeginPass(0);
  EXPECT_EQ(state(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(state(D3DRS_CULLMODE), uint32_t(D3DCULL_NONE));
  effect->EndPass();
  effect->End();
  EXPECT_EQ(state(D3DRS_ZWRITEENABLE), 1u);
  EXPECT_EQ(state(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(state(D3DRS_CULLMODE), uint32_t(D3DCULL_CCW));

  // After End the fixed-function path writes depth again.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // The half-pixel offset lines the edges up with Direct3D 9 pixel centres: -0.5 to 15.5 covers
  // pixels 0 to 15.
  ColorVertex near[4] = {{-0.5f, -0.5f, 0.2f, 1, 0xFFFF0000}, {15.5f, -0.5f, 0.2f, 1, 0xFFFF0000},
                         {-0.5f, 15.5f, 0.2f, 1, 0xFFFF0000}, {15.5f, 15.5f, 0.2f, 1, 0xFFFF0000}};
  ColorVertex far[4] = {{-0.5f, -0.5f, 0.8f, 1, 0xFF0000FF}, {15.5f, -0.5f, 0.8f, 1, 0xFF0000FF},
                        {-0.5f, 15.5f, 0.8f, 1, 0xFF0000FF}, {15.5f, 15.5f, 0.8f, 1, 0xFF0000FF}};
  device->SetFVF(kColorVertexFVF);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, near, sizeof(ColorVertex));
  // The blue quad is drawn last but lies deeper, 0.8 against 0.2. It stays hidden only if the red
  // one wrote its depth; otherwise it would pass against the cleared 1.0.
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, far, sizeof(ColorVertex));
  EXPECT_EQ(Pixel(8, 8), 0xFFFF0000u);

  // Told not to save, End leaves the pass's states.
  effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
  effect->BeginPass(0);
  effect->EndPass();
  effect->End();
  EXPECT_EQ(state(D3DRS_ZWRITEENABLE), 0u);
  effect->Release();
}

TEST_F(EffectTest, HandlesAreTheNamesGivenOutAndNamesWorkAsHandles) {
  ID3DXEffect* effect = Compile(kTintEffect);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetTechniqueByName("Missing"), nullptr);
  EXPECT_EQ(effect->GetParameterByName(nullptr, "Missing"), nullptr);
  D3DXHANDLE second = effect->GetTechniqueByName("Second");
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "Second");
  EXPECT_EQ(effect->SetTechnique("First"), D3D_OK);
  EXPECT_STREQ(effect->GetCurrentTechnique(), "First");
  EXPECT_EQ(effect->SetTechnique(second), D3D_OK);
  EXPECT_EQ(effect->SetTechnique("Nothing"), D3DERR_INVALIDCALL);
  // The rejected name must leave the earlier choice in place.
  EXPECT_STREQ(effect->GetCurrentTechnique(), "Second");

  float value = 0.0f;
  std::string name = "Unused";  // a copy: not the handle's address
  EXPECT_EQ(effect->GetFloat(name.c_str(), &value), D3D_OK);
  EXPECT_EQ(value, 2.5f);
  EXPECT_EQ(effect->SetFloat(effect->GetParameterByName(nullptr, "Unused"), 4.0f), D3D_OK);
  effect->GetFloat("Unused", &value);
  EXPECT_EQ(value, 4.0f);
  EXPECT_EQ(effect->SetFloat(nullptr, 1.0f), D3DERR_INVALIDCALL);
  effect->Release();
}

TEST_F(EffectTest, CompileErrorsNameTheFileLineAndProblem) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"vertex VS { void main() { gl_Position = vec4(0); } }\n"
       "fragment PS { void main() { outColor = undefinedThing; } }\n"
       "technique T { pass { VertexShader = VS; PixelShader = PS; } }\n",
       "undefinedThing"},
      {"vertex VS { void main() { gl_Position = vec4(0); } }\n"
       "fragment PS { void main() { outColor = vec4(1); } }\n"
       "technique T { pass {\n VertexShader = VS; PixelShader = PS;\n Sparkle = true; } }\n",
       "(5): error: unknown render state 'Sparkle'"},
      {"fragment PS { void main() { outColor = vec4(1); } }\n"
       "technique T { pass { VertexShader = Nowhere; PixelShader = PS; } }\n",
       "no vertex shader 'Nowhere'"},
      {"vertex VS { void main() {\n", "no closing '}'"},
      {"uniform vec5 Odd;\n technique T { pass { } }\n", "unknown uniform type 'vec5'"},
  };
  for (const Case& c : cases) {
    std::string errors;
    ID3DXEffect* effect = Compile(c.text, &errors);
    EXPECT_EQ(effect, nullptr) << c.text;
    if (effect) effect->Release();
    EXPECT_NE(errors.find(".fx"), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
  }
}

TEST_F(EffectTest, MissingFileFailsWithItsName) {
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  // Called directly because Compile writes its file first and so cannot produce a missing one.
  EXPECT_TRUE(FAILED(D3DXCreateEffectFromFileA(device, "NoSuch.fx", nullptr, nullptr, 0, pool,
                                               &effect, &errors)));
  EXPECT_EQ(effect, nullptr);
  ASSERT_NE(errors, nullptr);
  EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("NoSuch.fx"),
            std::string::npos);
  errors->Release();
}

}  // namespace
}  // namespace test
