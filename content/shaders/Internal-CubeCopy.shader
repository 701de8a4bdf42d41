// Copies level _Level of the cube map _MainTex into the face being drawn (a
// fractional level samples between two levels).
Shader "Hidden/CubeCopy" {
Properties {
    _MainTex ("Cubemap", Cube) = "grey" {}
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
