// Lit, textured models with a specular highlight. This effect also carries
// every constant the frame shares with the other effects: the frame sets
// them here once and the pool hands them on.

shared uniform mat4 View;
shared uniform mat4 Projection;
shared uniform mat4 ViewProjection;
shared uniform mat4 ViewInv;
shared uniform vec4 WorldEyePosition;
shared uniform vec4 LightPos;
shared uniform vec4 ViewLightPos;

uniform mat4 World;
uniform mat4 WorldViewProjection;
uniform sampler2D DiffuseMap;
uniform sampler2D NormalMap;
uniform sampler2D EffectMap;
uniform samplerCube Environment;
uniform vec4 Ambient = vec4(0.2, 0.2, 0.2, 1.0);
uniform vec4 Diffuse = vec4(1.0, 1.0, 1.0, 1.0);
// A selected model is blended toward this colour by its alpha.
uniform vec4 Highlight = vec4(0.0, 0.0, 0.0, 0.0);
uniform float Power = 16.0;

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

fragment Specular {
  in vec3 vWorldPosition;
  in vec3 vNormal;
  in vec2 vTexCoord;
  void main() {
    vec3 n = normalize(vNormal);
    vec3 toLight = normalize(LightPos.xyz - vWorldPosition);
    vec3 toEye = normalize(WorldEyePosition.xyz - vWorldPosition);
    float diffuse = max(dot(n, toLight), 0.0);
    float highlight = Power > 0.0 ? pow(max(dot(n, normalize(toLight + toEye)), 0.0), Power) : 0.0;
    vec4 texel = texture(DiffuseMap, vTexCoord);
    vec3 colour = texel.rgb * (Ambient.rgb + Diffuse.rgb * diffuse) + vec3(0.5 * highlight);
    colour = mix(colour, Highlight.rgb, Highlight.a);
    outColor = vec4(min(colour, vec3(1.0)), texel.a * Diffuse.a);
  }
}

technique Technique0 {
  pass P0 { VertexShader = Model; PixelShader = Specular; ZEnable = true; ZWriteEnable = true; }
}

technique Technique1 {
  pass P0 { VertexShader = Model; PixelShader = Specular; ZEnable = true; ZWriteEnable = true; }
}
