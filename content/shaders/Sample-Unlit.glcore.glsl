#version 150
uniform mat4 glstate_matrix_mvp;
uniform vec4 _Color;
#ifdef VERTEX
in vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = _Color; }
#endif
