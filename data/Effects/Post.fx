// The post-processing pass: the scene texture drawn over the screen,
// displaced by the effect texture. The post processor is never enabled, so
// this is compiled but not drawn.

uniform float FrameTime;
uniform sampler2D Source;
uniform sampler2D Effect;

sampler Source { AddressU = Clamp; AddressV = Clamp; MipFilter = None; }

fragment Lens {
  in vec2 vTexCoord0;
  in vec2 vTexCoord1;
  void main() {
    vec2 offset = texture(Effect, vTexCoord0).rg * 0.04;
    outColor = texture(Source, vTexCoord1 + offset);
  }
}

technique BumpLens {
  pass P0 { VertexShader = PreTransformed; PixelShader = Lens; ZEnable = false; CullMode = None; }
}
