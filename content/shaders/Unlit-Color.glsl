#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform mediump vec4 _Color;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = _Color; }
#endif
