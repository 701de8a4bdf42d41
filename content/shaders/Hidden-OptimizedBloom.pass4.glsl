#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Parameter;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
in highp vec2 uv;
out mediump vec4 fragColor;
// Seven taps of a binomial kernel along the direction, spread texels apart.
const mediump float kWeights[4] = float[4](0.3125, 0.234375, 0.09375, 0.015625);
void main() {
    highp vec2 step = vec2(0.7071, 0.7071) * _MainTex_TexelSize.xy * _Parameter.x;
    mediump vec4 sum = texture(_MainTex, uv) * kWeights[0];
    for (int i = 1; i < 4; ++i)
        sum += (texture(_MainTex, uv + step * float(i)) + texture(_MainTex, uv - step * float(i))) * kWeights[i];
    fragColor = sum;
}
#endif
