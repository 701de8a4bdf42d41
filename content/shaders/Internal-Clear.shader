// Clears part of a target by drawing a quad: pass n clears what the bits
// of n name (1 colour, 2 depth, 4 stencil).
Shader "Hidden/Internal-Clear" {
SubShader {
    Pass {
        ColorMask 0
        ZWrite Off
        ZTest Always
        Cull Off
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
        }
    }
    Pass {
        ColorMask RGBA
        ZWrite Off
        ZTest Always
        Cull Off
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
        }
    }
    Pass {
        ColorMask 0
        ZWrite On
        ZTest Always
        Cull Off
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
        }
    }
    Pass {
        ColorMask RGBA
        ZWrite On
        ZTest Always
        Cull Off
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
        }
    }
    Pass {
        ColorMask 0
        ZWrite Off
        ZTest Always
        Cull Off
        Stencil { Ref 0 Comp Always Pass Zero }
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
        }
    }
    Pass {
        ColorMask RGBA
        ZWrite Off
        ZTest Always
        Cull Off
        Stencil { Ref 0 Comp Always Pass Zero }
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
        }
    }
    Pass {
        ColorMask 0
        ZWrite On
        ZTest Always
        Cull Off
        Stencil { Ref 0 Comp Always Pass Zero }
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
        }
    }
    Pass {
        ColorMask RGBA
        ZWrite On
        ZTest Always
        Cull Off
        Stencil { Ref 0 Comp Always Pass Zero }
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
