// Lens flares: the flare atlas tinted by the vertex colour, added over the
// picture, never hidden by depth, both faces.
Shader "Hidden/Internal-Flare" {
SubShader {
    Pass {
        Cull Off
        ZWrite Off
        ZTest Always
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
