// The 2-D toolkit's sprites: the atlas texture times the vertex colour,
// alpha-blended over what lies behind, both faces, no depth writes.
Shader "px2d/Sprite Vertex Colour" {
Properties {
    _MainTex ("Atlas", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "RenderType" = "Transparent" "IgnoreProjector" = "True" }
    Pass {
        Tags { "LightMode" = "Always" }
        Cull Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
        }
    }
}
Fallback Off
}
