#version 300 es
// The pre-pass lighting passes: with PREPASS_BASE the world normal and a
// middling shininess into the normals target; otherwise the final colour,
// the albedo lit by the light buffer's diffuse light plus its highlight,
// with the emission and the ambient.
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _ScreenParams;
uniform mediump vec4 _Color;
uniform mediump vec4 _EmissionColor;
uniform mediump vec4 tavro_Ambient;
uniform sampler2D _MainTex;
uniform mediump sampler2D _LightBuffer;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
out mediump vec3 normal;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
    normal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
in highp vec2 uv;
in mediump vec3 normal;
out mediump vec4 fragColor;
void main()
{
#ifdef PREPASS_BASE
    fragColor = vec4(normalize(normal) * 0.5 + 0.5, 0.5);
#else
    mediump vec4 light = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy);
#ifndef HDR_LIGHT_PREPASS_ON
    light = -log2(max(light, vec4(1.0 / 1024.0)));
#endif
    mediump vec3 surface = _Color.rgb * texture(_MainTex, uv).rgb;
    fragColor = vec4(surface * (light.rgb + tavro_Ambient.rgb) + light.a * 0.04 + _EmissionColor.rgb, 1.0);
#endif
}
#endif
