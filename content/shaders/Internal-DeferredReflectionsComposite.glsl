#version 300 es
// The reflections target into the lighting buffer: added for HDR (One, One),
// as exp2(-reflection) multiplied into the LDR buffer (DstColor, Zero).
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ScreenParams;
uniform highp float _DstBlend;
uniform mediump sampler2D _CameraReflectionsTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main()
{
    mediump vec3 reflection = texture(_CameraReflectionsTexture, gl_FragCoord.xy / _ScreenParams.xy).rgb;
    fragColor = _DstBlend > 0.5 ? vec4(reflection, 1.0) : vec4(exp2(-reflection), 1.0);
}
#endif
