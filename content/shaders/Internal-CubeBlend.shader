// Blends two cube maps into the face of a third: each texel mixes level _Level
// of _TexA and _TexB by _value (0 all A, 1 all B). The face's quad carries the
// cube direction of each corner as its texture coordinate.
Shader "Hidden/CubeBlend" {
Properties {
    _TexA ("Cubemap A", Cube) = "grey" {}
    _TexB ("Cubemap B", Cube) = "grey" {}
    _value ("Blend", Float) = 0.5
    _Level ("Level", Float) = 0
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
