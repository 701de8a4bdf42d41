#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _GUIClipTextureMatrix;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _GUIClipTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
out mediump vec4 color;
out highp vec2 uv;
out highp vec2 clipUV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    color = _glesColor;
    uv = _glesMultiTexCoord0.xy;
    clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;
}
#endif
#ifdef FRAGMENT
in mediump vec4 color;
in highp vec2 uv;
in highp vec2 clipUV;
out mediump vec4 fragColor;
void main()
{
    mediump vec4 c = texture(_MainTex, uv) * color;
    c.a *= texture(_GUIClipTexture, clipUV).a;
    fragColor = c;
}
#endif
