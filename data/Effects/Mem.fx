// A resource on its way into a base: the rock dissolves into light. Its
// own texture shows faintly under a bright glow of the material's diffuse
// colour that is strongest at the silhouette, drawn additively so the rock
// reads as energy rather than stone.

shared uniform vec4 WorldEyePosition;

uniform mat4 World;
uniform mat4 WorldViewProjection;
uniform sampler2D DiffuseMap;
uniform sampler2D NormalMap;
uniform sampler2D EffectMap;
uniform samplerCube Environment;
uniform vec4 Ambient = vec4(0.2, 0.2, 0.2, 1.0);
uniform vec4 Diffuse = vec4(1.0, 1.0, 1.0, 1.0);
uniform float Power = 0.0;

sampler DiffuseMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; }

vertex Model {
  invariant gl_Position;
  out vec3 vWorldPosition;
  out vec3 vNormal;
  out vec2 vTexCoord;
  void main() {
    vec4 position = vec4(inPosition.xyz, 1.0);
    vWorldPosition = mul(position, World).xyz;
    vNormal = mul(vec4(inNormal, 0.0), World).xyz;
    vTexCoord = inTexCoord0;
    gl_Position = mul(position, WorldViewProjection);
  }
}

fragment Glow {
  in vec3 vWorldPosition;
  in vec3 vNormal;
  in vec2 vTexCoord;
  void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(WorldEyePosition.xyz - vWorldPosition);
    float rim = 1.0 - abs(dot(n, toEye));
    vec4 texel = texture(DiffuseMap, vTexCoord);
    vec3 glow = Diffuse.rgb * (0.35 + 1.4 * rim * rim) + vec3(0.25 * rim);
    outColor = vec4(min(texel.rgb * 0.3 + glow, vec3(1.0)), 1.0);
  }
}

technique Technique0 {
  pass P0 {
    VertexShader = Model; PixelShader = Glow;
    ZEnable = true; ZWriteEnable = false;
    AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
  }
}

technique Technique1 {
  pass P0 {
    VertexShader = Model; PixelShader = Glow;
    ZEnable = true; ZWriteEnable = false;
    AlphaBlendEnable = true; SrcBlend = One; DestBlend = One;
  }
}
