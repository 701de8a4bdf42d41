#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform mediump vec4 _SkyColor;
uniform mediump vec4 _GroundColor;
#ifdef VERTEX
in highp vec4 _glesVertex;
out highp float v_Height;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Height = _glesVertex.y;
}
#endif
#ifdef FRAGMENT
in highp float v_Height;
out mediump vec4 fragColor;
void main() { fragColor = v_Height >= 0.0 ? _SkyColor : _GroundColor; }
#endif
