// One level of a blurred cube-map chain: level _Level of _MainTex sampled on
// a grid of (2 _Radius + 1)^2 directions around the texel's, _Texel * _Scale
// of a face apart (one texel of the level drawn), weighted by a tent.
Shader "Hidden/CubeBlur" {
Properties {
    _MainTex ("Cubemap", Cube) = "grey" {}
    _Level ("Level", Float) = 0
    _Texel ("Texel", Float) = 0.5
    _Scale ("Scale", Float) = 1
    _Radius ("Radius", Float) = 3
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
