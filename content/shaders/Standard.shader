// The default surface: _Color times _MainTex plus _EmissionColor, drawn as it
// is. Its Meta pass lays the mesh out over its lightmap rectangle for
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
