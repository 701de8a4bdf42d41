// The deferred shading path's own shader. Pass 0 draws one light over the
// lighting buffer from the G-buffer (the path sets the blend: added for HDR,
// multiplied into the exp2-encoded LDR buffer); pass 1 resolves the LDR
// buffer into the camera's target where geometry was drawn.
Shader "Hidden/Internal-DeferredShading" {
Properties {
    _LightTexture0 ("", any) = "" {}
    _LightTextureB0 ("", 2D) = "" {}
    _ShadowMapTexture ("", any) = "" {}
    _SrcBlend ("", Float) = 1
    _DstBlend ("", Float) = 1
}
SubShader {
    Pass {
        ZWrite Off
        Blend [_SrcBlend] [_DstBlend]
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
        ZTest Always
        ZWrite Off
        Cull Off
        Stencil {
            Ref [_StencilNonBackground]
            ReadMask [_StencilNonBackground]
            Comp Equal
        }
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 8 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 9 } }
    }
}
Fallback Off
}
