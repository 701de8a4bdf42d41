#version 150
uniform mat4 glstate_matrix_mvp;
uniform vec4 _SkyColor;
uniform vec4 _GroundColor;
#ifdef VERTEX
in vec4 _glesVertex;
out float v_Height;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Height = _glesVertex.y;
}
#endif
#ifdef FRAGMENT
in float v_Height;
out vec4 fragColor;
void main() { fragColor = v_Height >= 0.0 ? _SkyColor : _GroundColor; }
#endif
