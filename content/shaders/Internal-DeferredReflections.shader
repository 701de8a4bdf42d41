// The deferred reflections: pass 0 draws the sky's or one probe's reflection
// into the reflections target (alpha: the weight, falling off over the
// probe's blend distance outside its box); pass 1 adds the target into the
// lighting buffer (the path sets the blend: added for HDR, multiplied into
// the exp2-encoded LDR buffer).
Shader "Hidden/Internal-DeferredReflections" {
Properties {
    _SrcBlend ("", Float) = 1
    _DstBlend ("", Float) = 0
}
SubShader {
    Pass {
        ZWrite Off
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 2 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 3 } }
    }
}
Fallback Off
}
