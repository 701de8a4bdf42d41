// The legacy pre-pass lighting path's lights, into the light buffer from the
// normals target: pass 0 multiplies exp2(-light) into the LDR buffer, pass 1
// adds the light to the HDR one. The programs are the deferred shading
// lights' with PREPASS (and HDR_PASS for pass 1).
Shader "Hidden/Internal-PrePassLighting" {
Properties {
    _LightTexture0 ("", any) = "" {}
    _LightTextureB0 ("", 2D) = "" {}
    _ShadowMapTexture ("", any) = "" {}
}
SubShader {
    Pass {
        ZWrite Off
        Blend DstColor Zero
        Program "vp" {
            SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 0 }
            SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 2 }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" } GpuProgramIndex 4 }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } GpuProgramIndex 6 }
        }
        Program "fp" {
            SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 1 }
            SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 3 }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" } GpuProgramIndex 5 }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } GpuProgramIndex 7 }
        }
    }
    Pass {
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 8 }
            SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 10 }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" } GpuProgramIndex 12 }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } GpuProgramIndex 14 }
        }
        Program "fp" {
            SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 9 }
            SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 11 }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" } GpuProgramIndex 13 }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } GpuProgramIndex 15 }
        }
    }
}
Fallback Off
}
