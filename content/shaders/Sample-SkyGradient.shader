// The sample's sky: _SkyColor above the horizon, _GroundColor below it, split
// sharply where the view direction turns level. Drawn as the skybox sphere
// around the camera.
Shader "Sample/Sky Gradient" {
Properties {
    _SkyColor ("Sky", Color) = (1, 1, 1, 1)
    _GroundColor ("Ground", Color) = (0, 0, 0, 1)
}
SubShader {
    Tags { "Queue" = "Background" "RenderType" = "Background" }
    Pass {
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
            SubProgram "glcore " { GpuProgramIndex 2 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
            SubProgram "glcore " { GpuProgramIndex 3 }
        }
    }
}
Fallback Off
}
