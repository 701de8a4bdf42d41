/*
 * Holds the shader texts that serve as shared parser input and hands them out as one list. The
 * first text walks through the language, including a nested block comment that ends only at its
 * second closing mark, and a #line directive that renumbers what follows it. The other two cover a
 * nearly empty shader and one whose programs are given by record index. The texts are raw
 * literals, so line breaks and quotes reach the lexer exactly as written, and editing them can
 * shift reported lines.
 */
#include "tests/shaders/tintforge/TintforgeTestSupport.h"

namespace tintforge_test
{
namespace
{
// Every construct of the language at least once.
const char* const kFullShader = R"TF(// A shader that uses the whole language.
Shader "Fixtures/Everything" {
Properties {
    [HDR] [Foo] _Color ("Main Color", Color) = (1, 0.5, 0.25, 1)
    _Offset ("Offset", Vector) = (1, 2, 3)
    _Gloss ("Gloss", Float) = 0.5
    _Cutoff ("Cutoff", Range (0, 1)) = 0.25
    [NoScaleOffset] _MainTex ("Base", 2D) = "white" { TexGen CubeReflect LightmapMode }
    _Cube ("Reflection", Cube) = "" {}
    _Ref ("Stencil Ref", Int) = 2
}
/* Block comments /* nest */ here. */
Category {
    Tags { "Queue" = "Transparent" RenderType = Opaque }
    ZWrite Off
    LOD 200
    SubShader {
        Blend SrcAlpha OneMinusSrcAlpha
        Pass {
            Name "Base"
            Tags { "LightMode" = "ForwardBase" }
            Cull Front
            ZTest [_ZTest]
            ColorMask RGB
            Offset 1, 1
            AlphaTest Greater [_Cutoff]
            Stencil { Ref [_Ref] Comp Always Pass Replace ReadMask 15 }
            Fog { Mode Off Color (0, 0, 0, 1) Range 1, 100 }
            Material { Diffuse [_Color] Ambient (1, 1, 1) Shininess 0.7 }
            Lighting On
            SeparateSpecular On
            ColorMaterial AmbientAndDiffuse
            BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord0 }
            GpuProgramID 12
#line 40
#warning "kept as a warning"
            Program "vp" {
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
                    Bind "vertex" Vertex
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_MainTex_ST]
                    ConstBuffer "$Globals" 20
                    Vector 0 [_Color] 3
                    BindCB "$Globals" 0
                    "void main() {}"
                }
                SubProgram "glcore " {
                    GpuProgramIndex 3
                }
                SubProgram "d3d11 " { "never here" }
            }
            Program "fp" {
                SubProgram {
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture [_Cube] CUBE
                    Float 1 [_Gloss]
                    VectorHalf 2 [_Tint] 3
                    SetBuffer 1 [_Data]
                }
            }
            SetTexture [_MainTex] { ConstantColor (1, 1, 1, 0.5) combine texture * primary double, texture alpha }
            SetTexture [_Cube] { Combine previous + texture Matrix [tavro_LightmapMatrix] }
            SetTexture [_Detail]
        }
        GrabPass { Name "grabbed" "_GrabCopy" Tags { "LightMode" = "Always" } }
        UsePass "Other/Shader/SHADOW"
    }
}
SubShader {
    Pass { Blend One One BlendOp Max, Min ZTest Off }
}
Fallback "Fixtures/Simple", 1
Dependency "BaseMap" = "Fixtures/Base"
CustomEditor "EverythingEditor"
}
)TF";

// The smallest useful case: an empty pass, so its state stays at the defaults, and a fallback
// switched off explicitly instead of left out. The name matters, since the full shader above names
// this one as its fallback.
const char* const kSimpleShader = R"TF(Shader "Fixtures/Simple" {
    SubShader { Pass { } }
    Fallback Off
}
)TF";

// Starts with the three bytes of a UTF-8 byte order mark, which must not upset the lexer. They sit
// in an ordinary literal because escapes are not interpreted in a raw one; the compiler joins the
// two. The vertex program carries variants for two platforms and the fragment program for one,
// each pointing at its own record, 0 to 2, with no source text inline.
const char* const kProgramShader = "\xEF\xBB\xBF"
                                   R"TF(Shader "Fixtures/Programs" {
Properties { _MainTex ("Tex", 2D) = "bump" {} }
SubShader {
    Tags { "Queue" = "Geometry+1" "IgnoreProjector" = "True" }
    Pass {
        Tags { "LightMode" = "ShadowCaster" }
        Offset 1, 1
        Program "vp" { SubProgram "glcore " { GpuProgramIndex 0 } SubProgram "gles " { GpuProgramIndex 1 } }
        Program "fp" { SubProgram "glcore " { GpuProgramIndex 2 } }
    }
}
}
)TF";
} // namespace

// The list always has the same order: full, simple, programs.
const std::vector<std::string>& FixtureShaders()
{
    // Built on the first call and kept until the program exits, so callers may hold the returned
    // reference or references to its strings.
    static const std::vector<std::string> fixtures = {kFullShader, kSimpleShader, kProgramShader};
    return fixtures;
}
} // namespace tintforge_test
