// The bump-water surface: a normal map made from sixteen cosine waves. The
// water is set up but never drawn, so this is compiled but not drawn.

uniform vec4 cReScale = vec4(1.0, 1.0, 1.0, 1.0);
uniform vec4 cScaleBias = vec4(0.5, 0.5, 0.5, 0.5);
uniform vec4 UTrans[16];
uniform vec4 Coef[16];
uniform sampler2D tCosineLUT;
uniform sampler2D tBiasNoise;
uniform sampler2D Noise;

fragment Waves {
  in vec2 vTexCoord0;
  void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 16; ++i) {
      float u = dot(vTexCoord0, UTrans[i].xy) + UTrans[i].w;
      sum += texture(tCosineLUT, vec2(u, 0.5)) * Coef[i];
    }
    vec4 noise = texture(tBiasNoise, vTexCoord0) + texture(Noise, vTexCoord0);
    outColor = (sum + noise) * cReScale + cScaleBias;
  }
}

technique Technique0 {
  pass P0 { VertexShader = PreTransformed; PixelShader = Waves; ZEnable = false; CullMode = None; }
}
