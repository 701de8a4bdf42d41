// Sprites as the sprite renderer draws them: the sprite's texture tinted by the
// vertex colour, blended over what lies behind, both faces, no depth writes.
Shader "Sprites/Default" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "RenderType" = "Transparent" "IgnoreProjector" = "True" }
    Pass {
        Tags { "LightMode" = "Always" }
        Cull Off
        ZWrite Off
        Blend One OneMinusSrcAlpha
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
