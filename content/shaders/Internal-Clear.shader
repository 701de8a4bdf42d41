// Clears part of a target by drawing a quad: pass n clears what the bits
// of n name (1 colour, 2 depth, 4 stencil).
Shader "Hidden/Internal-Clear" {
SubShader {
    Pass {
        ColorMask 0
        ZWrite Off
        ZTest Always
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                "#version 300 es
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
out mediump vec4 color;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }"
            }
        }
        Program "fp" {
            SubProgram "gles3 " {
                "#version 300 es
in mediump vec4 color;
out mediump vec4 fragColor;
void main() { fragColor = color; }"
            }
        }
    }
    Pass {
        ColorMask RGBA
        ZWrite Off
        ZTest Always
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                "#version 300 es
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
out mediump vec4 color;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }"
            }
        }
        Program "fp" {
            SubProgram "gles3 " {
                "#version 300 es
in mediump vec4 color;
out mediump vec4 fragColor;
void main() { fragColor = color; }"
            }
        }
    }
    Pass {
        ColorMask 0
        ZWrite On
        ZTest Always
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                "#version 300 es
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
out mediump vec4 color;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }"
            }
        }
        Program "fp" {
            SubProgram "gles3 " {
                "#version 300 es
in mediump vec4 color;
out mediump vec4 fragColor;
void main() { fragColor = color; }"
            }
        }
    }
    Pass {
        ColorMask RGBA
        ZWrite On
        ZTest Always
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                "#version 300 es
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
out mediump vec4 color;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }"
            }
        }
        Program "fp" {
            SubProgram "gles3 " {
                "#version 300 es
in mediump vec4 color;
out mediump vec4 fragColor;
void main() { fragColor = color; }"
            }
        }
    }
    Pass {
        ColorMask 0
        ZWrite Off
        ZTest Always
        Cull Off
        Stencil { Ref 0 Comp Always Pass Zero }
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                "#version 300 es
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
out mediump vec4 color;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }"
            }
        }
        Program "fp" {
            SubProgram "gles3 " {
                "#version 300 es
in mediump vec4 color;
out mediump vec4 fragColor;
void main() { fragColor = color; }"
            }
        }
    }
    Pass {
        ColorMask RGBA
        ZWrite Off
        ZTest Always
        Cull Off
        Stencil { Ref 0 Comp Always Pass Zero }
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                "#version 300 es
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
out mediump vec4 color;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }"
            }
        }
        Program "fp" {
            SubProgram "gles3 " {
                "#version 300 es
in mediump vec4 color;
out mediump vec4 fragColor;
void main() { fragColor = color; }"
            }
        }
    }
    Pass {
        ColorMask 0
        ZWrite On
        ZTest Always
        Cull Off
        Stencil { Ref 0 Comp Always Pass Zero }
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                "#version 300 es
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
out mediump vec4 color;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }"
            }
        }
        Program "fp" {
            SubProgram "gles3 " {
                "#version 300 es
in mediump vec4 color;
out mediump vec4 fragColor;
void main() { fragColor = color; }"
            }
        }
    }
    Pass {
        ColorMask RGBA
        ZWrite On
        ZTest Always
        Cull Off
        Stencil { Ref 0 Comp Always Pass Zero }
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                "#version 300 es
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
out mediump vec4 color;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }"
            }
        }
        Program "fp" {
            SubProgram "gles3 " {
                "#version 300 es
in mediump vec4 color;
out mediump vec4 fragColor;
void main() { fragColor = color; }"
            }
        }
    }
}
Fallback Off
}
