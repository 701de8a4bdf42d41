// The optimized bloom's six passes, addressed by number: 0 adds the blurred
// bloom (_Bloom) to the image, 1 downsamples the image keeping what is
// brighter than the threshold, 2 and 3 blur vertically and horizontally
// (Standard), 4 and 5 blur along the two diagonals (Alternate). _Parameter
// is (blur spread in texels, 0, threshold, intensity). Pass p's programs
// are GpuProgramIndex 2p (vertex) and 2p + 1 (fragment), both from the text
// Hidden-OptimizedBloom.pass<p>.glsl.
Shader "Hidden/OptimizedBloom" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Bloom ("Bloom", 2D) = "black" {}
    _Parameter ("Spread, unused, threshold, intensity", Vector) = (1, 0, 0.25, 0.75)
}
SubShader {
    ZTest Always
    ZWrite Off
    Cull Off
    Pass {
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 2 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 3 } }
    }
    Pass {
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 4 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 5 } }
    }
    Pass {
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 6 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 7 } }
    }
    Pass {
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 8 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 9 } }
    }
    Pass {
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 10 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 11 } }
    }
}
Fallback Off
}
