// A GI texture over the inspection panel: _MainTex at texture coordinate 0
// through the lightmap scale-offset (static with _StaticUV1, else realtime),
// RGBM-decoded with range _Decode_HDR.x when that is positive, and squared
// towards linear with _ConvertToLinearSpace.
Shader "Hidden/GIDebug/TextureUV" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
    _StaticUV1 ("Static UV1", Float) = 0
    _Decode_HDR ("Decode HDR", Vector) = (-1,1,0,0)
    _ConvertToLinearSpace ("Convert to linear", Float) = 0
}
SubShader {
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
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
