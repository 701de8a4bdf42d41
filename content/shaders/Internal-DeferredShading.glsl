#version 300 es
// One light from the G-buffer: albedo (0), specular and smoothness (1),
// world normal (2), the pixel's position from the camera depth along the
// view ray. The light type comes as POINT, SPOT or DIRECTIONAL (with
// SHADOWS_SCREEN when a collected shadow texture is bound). With PREPASS the
// same light goes into the pre-pass light buffer instead: diffuse light in
// rgb, the highlight in alpha, from the normals target (normal, shininess).
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp float _DstBlend;
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _CameraGBufferTexture0;
uniform lowp sampler2D _CameraGBufferTexture1;
uniform lowp sampler2D _CameraGBufferTexture2;
uniform lowp sampler2D _CameraNormalsTexture;
uniform lowp sampler2D _LightTextureB0;
uniform lowp sampler2D _ShadowMapTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 ray;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Quads carry their corner's camera-space point in the normal; volumes
    // find it from their own vertex. Either way the ray ends up z-forward.
    highp vec3 view = _LightAsQuad > 0.5 ? _glesNormal : (glstate_matrix_modelview0 * _glesVertex).xyz;
    ray = vec3(view.xy, -view.z);
}
#endif
#ifdef FRAGMENT
in highp vec3 ray;
layout(location = 0) out mediump vec4 fragColor;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float eye = _ProjectionParams.z / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = ray * (eye / max(ray.z, 1e-5));
    highp vec3 world = (_CameraToWorld * vec4(view, 1.0)).xyz;

#ifdef PREPASS
    mediump vec4 normals = texture(_CameraNormalsTexture, uv);
    mediump vec3 normal = normalize(normals.xyz * 2.0 - 1.0);
    mediump vec4 specular = vec4(1.0, 1.0, 1.0, normals.a);
#else
    mediump vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
    mediump vec4 specular = texture(_CameraGBufferTexture1, uv);
    mediump vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
#endif

#ifdef DIRECTIONAL
    mediump vec3 toLight = -_LightDir.xyz;
    mediump float attenuation = 1.0;
#ifdef SHADOWS_SCREEN
    attenuation *= texture(_ShadowMapTexture, uv).r;
#endif
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp float distanceSq = dot(offset, offset);
    mediump vec3 toLight = offset * inversesqrt(max(distanceSq, 1e-6));
    mediump float attenuation = texture(_LightTextureB0, vec2(distanceSq * _LightPos.w, 0.5)).r;
#ifdef SPOT
    highp vec4 cone = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cone.w < 0.0 && length(cone.xy / cone.w - 0.5) < 0.5 ? 1.0 : 0.0;
#endif
#endif
    mediump float diffuse = max(dot(normal, toLight), 0.0);
    mediump vec3 halfway = normalize(toLight + normalize(_WorldSpaceCameraPos.xyz - world));
    mediump float shininess = exp2(specular.a * 10.0 + 1.0);
    mediump float highlight = pow(max(dot(normal, halfway), 0.0), shininess) * diffuse;
#ifdef PREPASS
    mediump vec4 light = vec4(_LightColor.rgb * diffuse, highlight * dot(_LightColor.rgb, vec3(0.3, 0.59, 0.11))) *
                         attenuation;
#ifdef HDR_PASS
    fragColor = light;
#else
    fragColor = exp2(-light);
#endif
#else
    mediump vec3 light = (albedo * diffuse + specular.rgb * highlight) * _LightColor.rgb * attenuation;
    // The HDR buffer adds it (One, One); the LDR buffer holds exp2(-light)
    // and multiplies (DstColor, Zero).
    fragColor = _DstBlend > 0.5 ? vec4(light, 1.0) : vec4(exp2(-light), 1.0);
#endif
}
#endif
