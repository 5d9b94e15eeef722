// The sky: the environment cube seen from the eye, drawn over the ball
// model scaled up round the eye point. Its depth is pinned at the far end
// and never written, so everything drawn afterwards covers it.

uniform mat4 ViewProjection;
uniform vec4 EyePosition = vec4(0.0, 0.0, 0.0, 1.0);
uniform samplerCube Environment;
uniform float SkyRadius = 400.0;

sampler Environment { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; }

vertex Sky {
  out vec3 vDirection;
  void main() {
    vDirection = inPosition.xyz;
    vec4 world = vec4(inPosition.xyz * SkyRadius + EyePosition.xyz, 1.0);
    vec4 clip = mul(world, ViewProjection);
    gl_Position = vec4(clip.xy, clip.w * 0.99999, clip.w);
  }
}

fragment Sky {
  in vec3 vDirection;
  void main() { outColor = vec4(texture(Environment, normalize(vDirection)).rgb, 1.0); }
}

technique Technique0 {
  pass P0 {
    VertexShader = Sky; PixelShader = Sky;
    ZEnable = true; ZWriteEnable = false; ZFunc = LessEqual; CullMode = None;
    AlphaBlendEnable = false;
  }
}
