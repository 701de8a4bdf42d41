#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 tavro_LightmapST;
uniform highp vec4 tavro_DynamicLightmapST;
uniform highp vec4 tavro_MetaVertexControl;
uniform highp vec4 tavro_MetaFragmentControl;
uniform highp float tavro_OneOverOutputBoost;
uniform highp float tavro_MaxOutputValue;
uniform mediump vec4 _Color;
uniform mediump vec4 _EmissionColor;
uniform sampler2D _MainTex;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
out highp vec2 uv;
void main()
{
    highp vec4 st = tavro_MetaVertexControl.x > 0.0 ? tavro_LightmapST : tavro_DynamicLightmapST;
    gl_Position = glstate_matrix_mvp * vec4(_glesMultiTexCoord1.xy * st.xy + st.zw, 0.0, 1.0);
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
in highp vec2 uv;
out mediump vec4 fragColor;
void main()
{
    if (tavro_MetaFragmentControl.x > 0.0)
    {
        highp vec3 albedo = _Color.rgb * texture(_MainTex, uv).rgb;
        albedo = clamp(pow(albedo, vec3(tavro_OneOverOutputBoost)), vec3(0.0), vec3(tavro_MaxOutputValue));
        fragColor = vec4(albedo, 1.0);
    }
    else if (tavro_MetaFragmentControl.y > 0.0)
    {
        highp vec3 emission = _EmissionColor.rgb / 97.0;
        highp float m = clamp(max(max(emission.r, emission.g), max(emission.b, 1e-6)), 0.0, 1.0);
        m = ceil(m * 255.0) / 255.0;
        fragColor = vec4(emission / m, m);
    }
    else
        fragColor = vec4(0.0);
}
#endif
