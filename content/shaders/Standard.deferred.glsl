#version 300 es
// The G-buffer: albedo and occlusion, specular and smoothness, the world
// normal, and the emission with the ambient (exp2-encoded for an LDR camera).
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform mediump vec4 _Color;
uniform mediump vec4 _EmissionColor;
uniform mediump vec4 tavro_Ambient;
uniform sampler2D _MainTex;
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
layout(location = 0) out mediump vec4 albedo;
layout(location = 1) out mediump vec4 specular;
layout(location = 2) out mediump vec4 normals;
layout(location = 3) out mediump vec4 lighting;
void main()
{
    mediump vec3 surface = _Color.rgb * texture(_MainTex, uv).rgb;
    albedo = vec4(surface, 1.0);
    specular = vec4(0.04, 0.04, 0.04, 0.5);
    normals = vec4(normalize(normal) * 0.5 + 0.5, 1.0);
    mediump vec3 emitted = _EmissionColor.rgb + surface * tavro_Ambient.rgb;
#ifdef TAVRO_HDR_ON
    lighting = vec4(emitted, 1.0);
#else
    lighting = vec4(exp2(-emitted), 1.0);
#endif
}
#endif
