// The camera's depth-normals texture from a deferred path's results: the
// view-space normal (stereographic, in red and green) and the linear 0..1
// depth (two 8-bit halves, in blue and alpha).
Shader "Hidden/Internal-CombineDepthNormals" {
SubShader {
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
Fallback Off
}
