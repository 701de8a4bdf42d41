// The default surface: _Color times _MainTex plus _EmissionColor, drawn as it
// is forward. Its Deferred pass writes the same albedo, a plain specular, the
// world normal and the emission with the ambient into the G-buffer (the
// lighting buffer exp2-encoded unless TAVRO_HDR_ON); its PrePassBase pass writes
// the normal and shininess, its PrePassFinal pass lights the albedo with the
// light buffer (exp2-encoded unless HDR_LIGHT_PREPASS_ON). Its Meta pass lays the mesh out over its lightmap rectangle for
// realtime GI and gives the albedo (raised to 1 / boost, below 0.97) or the
// emission (RGBM over range 97) as the META globals ask; it is the pass
// used for every material that has none of its own.
Shader "Standard" {
Properties {
    _Color ("Color", Color) = (1,1,1,1)
    _MainTex ("Albedo", 2D) = "white" {}
    _EmissionColor ("Emission", Color) = (0,0,0,1)
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
        }
    }
    Pass {
        Tags { "LightMode" = "Deferred" }
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 4 }
            SubProgram "gles3 " { Keywords { "TAVRO_HDR_ON" } GpuProgramIndex 6 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 5 }
            SubProgram "gles3 " { Keywords { "TAVRO_HDR_ON" } GpuProgramIndex 7 }
        }
    }
    Pass {
        Tags { "LightMode" = "PrePassBase" }
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 8 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 9 }
        }
    }
    Pass {
        Tags { "LightMode" = "PrePassFinal" }
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 10 }
            SubProgram "gles3 " { Keywords { "HDR_LIGHT_PREPASS_ON" } GpuProgramIndex 12 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 11 }
            SubProgram "gles3 " { Keywords { "HDR_LIGHT_PREPASS_ON" } GpuProgramIndex 13 }
        }
    }
    Pass {
        Tags { "LightMode" = "Meta" }
        Cull Off
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 2 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 3 }
        }
    }
}
Fallback Off
}
