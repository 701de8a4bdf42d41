// A mesh laid out by its lightmap UVs (texture coordinate 1 through the static
// scale-offset with _StaticUV1, else the realtime one) in the panel's
// projection, in _Color: the selected renderer's charts over its GI texture.
Shader "Hidden/GIDebug/UV1sAsPositions" {
Properties {
    _Color ("Color", Color) = (1,1,1,1)
    _StaticUV1 ("Static UV1", Float) = 0
}
SubShader {
    Pass {
        ZTest Always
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
