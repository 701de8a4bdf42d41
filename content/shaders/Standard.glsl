#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform mediump vec4 _Color;
uniform mediump vec4 _EmissionColor;
uniform sampler2D _MainTex;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
in highp vec2 uv;
out mediump vec4 fragColor;
void main()
{
    fragColor = vec4(_Color.rgb * texture(_MainTex, uv).rgb + _EmissionColor.rgb, 1.0);
}
#endif
