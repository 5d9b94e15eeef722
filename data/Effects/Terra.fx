// The terrain: three tiled ground layers blended by the layer-weight
// (Info) texture, under a fixed sun.
//
// Vertices are the height-map cells: texture set 0 runs over the whole
// ground with u along world z and v along world x; set 1 repeats every 32
// cells. The Info texture is laid out like the height image (columns along
// x, the top row at the far z edge), so it is read at (v0, 1 - u0). Its
// blue weight selects the dirt, green the grass and red the rock.

uniform mat4 World;
uniform mat4 WorldViewProjection;
uniform sampler2D DirtLayer;
uniform sampler2D GrassLayer;
uniform sampler2D RockLayer;
uniform sampler2D InfoLayer;
uniform vec4 SunDirection = vec4(0.35, 1.0, 0.25, 0.0);
uniform float Ambient = 0.4;

sampler DirtLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; }
sampler GrassLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; }
sampler RockLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; }
sampler InfoLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; }

vertex Ground {
  invariant gl_Position;
  out vec3 vNormal;
  out vec2 vDetail;
  out vec2 vInfo;
  void main() {
    vec4 position = vec4(inPosition.xyz, 1.0);
    vNormal = mul(vec4(inNormal, 0.0), World).xyz;
    vDetail = inTexCoord1;
    vInfo = vec2(inTexCoord0.y, 1.0 - inTexCoord0.x);
    gl_Position = mul(position, WorldViewProjection);
  }
}

fragment Layers {
  in vec3 vNormal;
  in vec2 vDetail;
  in vec2 vInfo;
  void main() {
    vec3 weights = texture(InfoLayer, vInfo).bgr;
    float total = weights.x + weights.y + weights.z;
    weights = total > 0.0 ? weights / total : vec3(0.0, 1.0, 0.0);
    vec3 ground = texture(DirtLayer, vDetail).rgb * weights.x +
                  texture(GrassLayer, vDetail).rgb * weights.y +
                  texture(RockLayer, vDetail).rgb * weights.z;
    float sun = max(dot(normalize(vNormal), normalize(SunDirection.xyz)), 0.0);
    outColor = vec4(min(ground * (Ambient + (1.0 - Ambient) * sun), vec3(1.0)), 1.0);
  }
}

technique Technique0 {
  pass P0 { VertexShader = Ground; PixelShader = Layers; ZEnable = true; ZWriteEnable = true; AlphaBlendEnable = false; }
}
