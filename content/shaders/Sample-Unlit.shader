// The sample's flat colour: every pixel of the mesh takes _Color, no light.
Shader "Sample/Unlit Color" {
Properties {
    _Color ("Color", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Tags { "LightMode" = "Always" }
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
            SubProgram "glcore " { GpuProgramIndex 2 }
            SubProgram "metal " { GpuProgramIndex 4 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
            SubProgram "glcore " { GpuProgramIndex 3 }
            SubProgram "metal " { GpuProgramIndex 5 }
        }
    }
}
Fallback Off
}
