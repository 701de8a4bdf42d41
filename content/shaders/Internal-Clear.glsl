#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
out mediump vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
in mediump vec4 color;
out mediump vec4 fragColor;
void main() { fragColor = color; }
#endif
