// Halos: the halo falloff (by distance from the glow's centre) in the vertex
// colour, added over the picture; depth tested, not written, both faces.
Shader "Hidden/Internal-Halo" {
SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
        Cull Off
        ZWrite Off
        Blend One One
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
