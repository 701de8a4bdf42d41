// Drawn in place of every shader that cannot run: flat magenta.
Shader "Hidden/InternalErrorShader" {
SubShader {
    Pass {
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Matrix 0 [glstate_matrix_mvp]
                "#version 300 es
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }"
            }
        }
        Program "fp" {
            SubProgram "gles3 " {
                "#version 300 es
out mediump vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }"
            }
        }
    }
}
Fallback Off
}
