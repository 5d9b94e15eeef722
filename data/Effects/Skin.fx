// Skinned models: each vertex blended from up to four bone matrices of the
// palette ("Bones"), lit by the scene's main light over the material's
// ambient.

shared uniform vec4 LightPos;

uniform mat4 World;
uniform mat4 WorldViewProjection;
uniform mat4 Bones[60];
uniform sampler2D DiffuseMap;
uniform sampler2D NormalMap;
uniform sampler2D EffectMap;
uniform samplerCube Environment;
uniform vec4 Ambient = vec4(0.2, 0.2, 0.2, 1.0);
uniform vec4 Diffuse = vec4(1.0, 1.0, 1.0, 1.0);
// A selected model is blended toward this colour by its alpha.
uniform vec4 Highlight = vec4(0.0, 0.0, 0.0, 0.0);
uniform float Power = 0.0;

sampler DiffuseMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; }

vertex Skin {
  out vec3 vWorldPosition;
  out vec3 vNormal;
  out vec2 vTexCoord;
  void main() {
    ivec4 bone = D3DCOLORtoUBYTE4(inBlendIndices);
    vec4 position = vec4(inPosition.xyz, 1.0);
    vec4 skinned = vec4(0.0);
    vec3 normal = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
      float weight = inBlendWeight[k];
      skinned += weight * mul(position, Bones[bone[k]]);
      normal += weight * mul(vec4(inNormal, 0.0), Bones[bone[k]]).xyz;
    }
    skinned.w = 1.0;
    vWorldPosition = mul(skinned, World).xyz;
    vNormal = mul(vec4(normal, 0.0), World).xyz;
    vTexCoord = inTexCoord0;
    gl_Position = mul(skinned, WorldViewProjection);
  }
}

fragment Lit {
  in vec3 vWorldPosition;
  in vec3 vNormal;
  in vec2 vTexCoord;
  void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, normalize(LightPos.xyz - vWorldPosition)), 0.0);
    vec4 texel = texture(DiffuseMap, vTexCoord);
    vec3 colour = texel.rgb * (Ambient.rgb + Diffuse.rgb * diffuse);
    colour = mix(colour, Highlight.rgb, Highlight.a);
    outColor = vec4(min(colour, vec3(1.0)), texel.a * Diffuse.a);
  }
}

technique Technique0 {
  pass P0 { VertexShader = Skin; PixelShader = Lit; ZEnable = true; ZWriteEnable = true; }
}

technique Technique1 {
  pass P0 { VertexShader = Skin; PixelShader = Lit; ZEnable = true; ZWriteEnable = true; }
}
