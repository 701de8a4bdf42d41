#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp samplerCube _MainTex;
uniform highp float _Level;
uniform highp float _Texel;
uniform highp float _Scale;
uniform highp float _Radius;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec3 direction;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; direction = _glesMultiTexCoord0.xyz; }
#endif
#ifdef FRAGMENT
in highp vec3 direction;
out mediump vec4 fragColor;
void main() {
    highp vec3 n = normalize(direction);
    highp vec3 up = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 t = normalize(cross(up, n));
    highp vec3 b = cross(n, t);
    // A face spans 2 across the cube: one texel of it is 2 _Texel.
    highp float spacing = 2.0 * _Texel * _Scale;
    int radius = int(_Radius);
    highp vec4 sum = vec4(0.0);
    highp float total = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        for (int j = -radius; j <= radius; ++j) {
            highp float w = (float(radius + 1) - abs(float(i))) * (float(radius + 1) - abs(float(j)));
            sum += w * textureLod(_MainTex, n + (float(i) * t + float(j) * b) * spacing, _Level);
            total += w;
        }
    }
    fragColor = sum / total;
}
#endif
