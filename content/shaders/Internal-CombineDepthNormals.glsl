#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 tavro_MatrixV;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _CameraNormalsTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
in highp vec2 uv;
out mediump vec4 fragColor;
void main()
{
    highp vec3 world = texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0;
    highp vec3 view = normalize(mat3(tavro_MatrixV) * world);
    highp vec2 normal = view.xy / (view.z + 1.0) / 1.7777 * 0.5 + 0.5;
    highp float linear01 = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
    highp vec2 depth = fract(vec2(1.0, 255.0) * min(linear01, 0.9999));
    depth.x -= depth.y / 255.0;
    fragColor = vec4(normal, depth);
}
#endif
