// One flat colour, _Color, with blending for its alpha (the GI inspection's
// panel border and bounding box).
Shader "Unlit/Color" {
Properties {
    _Color ("Color", Color) = (1,1,1,1)
}
SubShader {
    Pass {
        ZWrite Off
        Cull Off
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
