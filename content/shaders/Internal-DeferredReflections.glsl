#version 300 es
// One reflection over the pixels it covers: the G-buffer's specular colour
// times the probe's cube seen along the reflected view ray (box-projected
// when the probe asks), weighted by how far outside the box the pixel lies.
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp float _LightAsQuad;
uniform highp vec4 tavro_SpecCube0_HDR;
uniform highp vec4 tavro_SpecCube0_BoxMin;
uniform highp vec4 tavro_SpecCube0_BoxMax;
uniform highp vec4 tavro_SpecCube0_ProbePosition;
uniform highp vec4 tavro_SpecCube1_ProbePosition;
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _CameraGBufferTexture0;
uniform lowp sampler2D _CameraGBufferTexture1;
uniform lowp sampler2D _CameraGBufferTexture2;
uniform mediump samplerCube tavro_SpecCube0;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 ray;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 view = _LightAsQuad > 0.5 ? _glesNormal : (glstate_matrix_modelview0 * _glesVertex).xyz;
    ray = vec3(view.xy, -view.z);
}
#endif
#ifdef FRAGMENT
in highp vec3 ray;
out mediump vec4 fragColor;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float eye = _ProjectionParams.z / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 world = (_CameraToWorld * vec4(ray * (eye / max(ray.z, 1e-5)), 1.0)).xyz;
    mediump float occlusion = texture(_CameraGBufferTexture0, uv).a;
    mediump vec4 specular = texture(_CameraGBufferTexture1, uv);
    mediump vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    highp vec3 direction = reflect(normalize(world - _WorldSpaceCameraPos.xyz), normal);
    if (tavro_SpecCube0_ProbePosition.w > 0.0)
    {
        highp vec3 toMax = (tavro_SpecCube0_BoxMax.xyz - world) / direction;
        highp vec3 toMin = (tavro_SpecCube0_BoxMin.xyz - world) / direction;
        highp vec3 far = mix(toMin, toMax, vec3(greaterThan(direction, vec3(0.0))));
        direction = world + direction * min(min(far.x, far.y), far.z) - tavro_SpecCube0_ProbePosition.xyz;
    }
    mediump vec4 cube = textureLod(tavro_SpecCube0, direction, (1.0 - specular.a) * 6.0);
    mediump vec3 reflection = cube.rgb * tavro_SpecCube0_HDR.x * specular.rgb * occlusion;
    highp vec3 outside = max(max(tavro_SpecCube0_BoxMin.xyz - world, world - tavro_SpecCube0_BoxMax.xyz), 0.0);
    mediump float weight = 1.0 - clamp(length(outside) / tavro_SpecCube1_ProbePosition.w, 0.0, 1.0);
    fragColor = vec4(reflection, weight);
}
#endif
