#version 300 es
uniform highp mat4 glstate_matrix_projection;
uniform highp vec4 tavro_LightmapST;
uniform highp vec4 tavro_DynamicLightmapST;
uniform highp float _StaticUV1;
uniform mediump vec4 _Color;
#ifdef VERTEX
in highp vec4 _glesMultiTexCoord1;
void main()
{
    highp vec4 st = _StaticUV1 > 0.5 ? tavro_LightmapST : tavro_DynamicLightmapST;
    gl_Position = glstate_matrix_projection * vec4(_glesMultiTexCoord1.xy * st.xy + st.zw, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = _Color; }
#endif
