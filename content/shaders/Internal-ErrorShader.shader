// Drawn in place of every shader that cannot run: flat magenta.
Shader "Hidden/InternalErrorShader" {
SubShader {
    Pass {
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
