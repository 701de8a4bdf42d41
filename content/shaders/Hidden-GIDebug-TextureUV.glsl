#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 tavro_LightmapST;
uniform highp vec4 tavro_DynamicLightmapST;
uniform highp float _StaticUV1;
uniform sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 st = _StaticUV1 > 0.5 ? tavro_LightmapST : tavro_DynamicLightmapST;
    uv = _glesMultiTexCoord0.xy * st.xy + st.zw;
}
#endif
#ifdef FRAGMENT
in highp vec2 uv;
out mediump vec4 fragColor;
void main()
{
    highp vec4 texel = texture(_MainTex, uv);
    highp vec3 colour = _Decode_HDR.x > 0.0 ? texel.rgb * texel.a * _Decode_HDR.x : texel.rgb;
    if (_ConvertToLinearSpace > 0.5)
        colour = colour * colour;
    fragColor = vec4(colour, 1.0);
}
#endif
