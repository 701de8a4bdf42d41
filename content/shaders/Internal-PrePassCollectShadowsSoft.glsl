#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightShadowData;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in highp vec3 _glesNormal;
out highp vec2 uv;
out highp vec3 ray;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; ray = _glesNormal; }
#endif
#ifdef FRAGMENT
in highp vec2 uv;
in highp vec3 ray;
out mediump vec4 fragColor;
void main() {
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec4 world = _CameraToWorld * vec4(ray * linear01, 1.0);
    highp vec4 coord = _World2Shadow * world;
    highp vec3 centre = coord.xyz / coord.w;
    // Twenty-five compare lookups a texel apart: the shadow's edge fades over
    // five texels instead of stepping from one to the next.
    highp vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
    highp float lit = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            lit += texture(_ShadowMapTexture, vec3(centre.xy + vec2(float(x), float(y)) * texel, centre.z));
    fragColor = vec4(mix(_LightShadowData.x, 1.0, lit / 25.0));
}
#endif
