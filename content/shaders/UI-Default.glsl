#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _TextureSampleAdd;
uniform highp vec4 _ClipRect;
uniform mediump float _UseClipRect;
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
out mediump vec4 color;
out highp vec2 uv;
out highp vec2 canvasPosition;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    color = _glesColor;
    uv = _glesMultiTexCoord0.xy;
    canvasPosition = _glesVertex.xy;
}
#endif
#ifdef FRAGMENT
in mediump vec4 color;
in highp vec2 uv;
in highp vec2 canvasPosition;
out mediump vec4 fragColor;
void main()
{
    mediump vec4 c = (texture(_MainTex, uv) + _TextureSampleAdd) * color;
    if (_UseClipRect > 0.5)
    {
        highp vec2 inside = step(_ClipRect.xy, canvasPosition) * step(canvasPosition, _ClipRect.zw);
        c.a *= inside.x * inside.y;
    }
    fragColor = c;
}
#endif
