// Collects a directional light's shadow map into a screen-sized texture:
// each pixel's world position comes back from the camera's depth texture
// along the view ray the quad carries in its normals, and the map's compare
// lookup says how much of the light reaches it.
Shader "Hidden/Internal-PrePassCollectShadows" {
Properties {
    _ShadowMapTexture ("", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
        }
    }
}
// Soft lights: the same collection with a 5 x 5 filter of the map.
SubShader {
    Tags { "ShadowmapFilter" = "PCF_5x5" }
    Pass {
        ZTest Always
        ZWrite Off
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
