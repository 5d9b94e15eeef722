// Stencil shadows.
//
// Technique0 draws the shadow volumes from the edge-quad meshes (position
// and face normal per vertex): every vertex of a face turned away from the
// light is pushed away from it, which stretches the edge quads between lit
// and unlit faces into the volume's sides. Depth-pass counting: front faces
// of the volume in front of a pixel add one, back faces take one away, so
// the pixels inside a volume keep a count above zero. Nothing is written to
// colour or depth. The faces that stay put lie exactly on the model's own
// surface (same transform, invariant position); the strict depth test keeps
// them from counting over the lit side. The extrusion stays well inside the
// far plane, so that each volume is closed there and counts nothing over
// the empty background.
//
// RenderDark darkens every pixel whose count is not zero.

shared uniform mat4 ViewProjection;
shared uniform vec4 LightPos;

uniform mat4 World;
uniform mat4 WorldViewProjection;
uniform float ExtrudeLength = 100.0;
uniform vec4 ShadowColor = vec4(0.0, 0.0, 0.0, 0.5);

vertex Volume {
  invariant gl_Position;
  void main() {
    vec4 position = vec4(inPosition.xyz, 1.0);
    vec4 world = mul(position, World);
    vec3 normal = mul(vec4(inNormal, 0.0), World).xyz;
    vec3 fromLight = world.xyz - LightPos.xyz;
    if (dot(normal, fromLight) > 0.0) {
      world.xyz += normalize(fromLight) * ExtrudeLength;
      gl_Position = mul(world, ViewProjection);
    } else {
      gl_Position = mul(position, WorldViewProjection);
    }
  }
}

fragment Nothing {
  void main() { outColor = vec4(0.0); }
}

fragment Dark {
  void main() { outColor = ShadowColor; }
}

technique Technique0 {
  pass Volumes {
    VertexShader = Volume; PixelShader = Nothing;
    ColorWriteEnable = 0; ZEnable = true; ZWriteEnable = false; ZFunc = Less;
    CullMode = None; AlphaBlendEnable = false;
    StencilEnable = true; TwoSidedStencilMode = true;
    StencilFunc = Always; StencilFail = Keep; StencilZFail = Keep; StencilPass = Incr;
    CCW_StencilFunc = Always; CCW_StencilFail = Keep; CCW_StencilZFail = Keep; CCW_StencilPass = Decr;
    StencilMask = 0xff; StencilWriteMask = 0xff;
  }
}

technique RenderDark {
  pass Darken {
    VertexShader = PreTransformed; PixelShader = Dark;
    ZEnable = false; ZWriteEnable = false; CullMode = None;
    StencilEnable = true; TwoSidedStencilMode = false;
    StencilFunc = NotEqual; StencilRef = 0; StencilMask = 0xff;
    StencilFail = Keep; StencilZFail = Keep; StencilPass = Keep;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
  }
}
