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
Fallback Off
}
