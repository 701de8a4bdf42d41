/*
 * Supplies the two shader texts and assembles the compiled records that the lit text refers to by
 * number. Each record wraps GLSL source together with the parameters, buffers and textures it
 * uses. The text and the blob belong together: a change to the order of the records must be made
 * in the GpuProgramIndex values as well.
 */
#include "tests/shaders/tintforge/ConversionFixtures.h"

#include "tools/shaderblobs/CompiledProgramWriter.h"

namespace tintforge_test
{
// The vertex program has two "glcore " variants, records 1 and 2, and the second carries the
// TINT_ON keyword; the fragment program has the plain record 4 alone. _Gloss is declared twice,
// with different types and defaults, so that conversion also meets a duplicate property.
const char* const kLitShaderText = R"TF(Shader "Tests/Lit" {
Properties {
    _Color ("Color", Color) = (1, 0, 0.5, 1)
    _ZTest ("ZTest", Float) = 4
    _Ref ("Ref", Float) = 3
    _Gloss ("Gloss", Range (0, 1)) = 0.25
    _Gloss ("Gloss again", Float) = 0.75
    _MainTex ("Tex", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" }
    ZWrite Off
    Pass {
        Name "Main"
        Tags { "LightMode" = "ForwardBase" }
        Cull Off
        ZTest [_ZTest]
        Stencil { Ref [_Ref] Comp Always Pass Replace }
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
            SubProgram "glcore " { GpuProgramIndex 1 }
            SubProgram "glcore " { GpuProgramIndex 2 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 3 }
            SubProgram "glcore " { GpuProgramIndex 4 }
        }
    }
    UsePass "Tests/Base/SHADOWCASTER"
}
Fallback "Tests/Base"
}
)TF";

// The pass is named in mixed case while the lit shader asks for SHADOWCASTER; the two meet because
// the parser upper-cases pass names. The sub-programs name no platform and hold their code inline,
// so they need no blob.
const char* const kBaseShaderText = R"TF(Shader "Tests/Base" {
SubShader {
    Pass {
        Name "ShadowCaster"
        Tags { "LightMode" = "ShadowCaster" }
        Offset 1, 1
        Program "vp" { SubProgram { "base vertex" } }
        Program "fp" { SubProgram { "base fragment" } }
    }
}
}
)TF";

// Both stages share one text, and VERTEX or FRAGMENT must be defined to pick a part. GLSL wants
// the #version line before any other directive, so such a define has to go in after the first
// line.
std::string ColorProgramText(bool desktop, bool tinted)
{
    std::string text = desktop ? "#version 150\n" : "#version 300 es\n";
    text += "uniform highp vec4 _Color;\nuniform highp mat4 glstate_matrix_mvp;\n"
            "#ifdef VERTEX\n"
            "in highp vec4 _glesVertex;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
            "#endif\n"
            "#ifdef FRAGMENT\n"
            "out mediump vec4 fragColor;\n";
    text += tinted ? "void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n"
                   : "void main() { fragColor = _Color; }\n";
    text += "#endif\n";
    return text;
}

namespace
{
std::vector<uint8_t> Record(int type, bool desktop, bool tinted)
{
    CompiledSubProgram program;
    program.programType = uint32_t(type);
    // Without the keyword the tinted record would not differ from the plain one as a variant.
    if (tinted)
        program.keywords.push_back("TINT_ON");
    program.code = ColorProgramText(desktop, tinted);
    program.bindings.push_back({0, 0});
    CompiledSubProgram::Parameter color;
    color.name = "_Color";
    color.columns = 4;
    color.index = 0;
    // Group 0 exists from the start and takes the parameters outside any named buffer; named
    // buffers are appended after it.
    program.groups[0].parameters.push_back(color);
    CompiledSubProgram::Group perMaterial;
    perMaterial.name = "PerMaterial";
    // _Gloss is one four-byte float at offset 16, so it ends exactly at the buffer's size of 20.
    perMaterial.size = 20;
    CompiledSubProgram::Parameter gloss;
    gloss.name = "_Gloss";
    gloss.columns = 1;
    gloss.index = 16;
    perMaterial.parameters.push_back(gloss);
    program.groups.push_back(perMaterial);
    program.resources.push_back({"PerMaterial", CompiledSubProgram::kBufferBinding, 2, 0});
    program.resources.push_back(
        {"_MainTex", CompiledSubProgram::kTexture, 0, CompiledSubProgram::TextureExtra(2, -1)});
    return WriteCompiledSubProgram(program);
}
} // namespace

std::vector<uint8_t> LitShaderBlob()
{
    // The position in this list is the index used in the shader text. A record inserted in the
    // middle would shift those after it.
    return WriteIndexedProgramBlob({
        Record(kRecordTypeES3, false, false),
        Record(kRecordTypeCore, true, false),
        Record(kRecordTypeCore, true, true),
        Record(kRecordTypeES3, false, false),
        Record(kRecordTypeCore, true, false),
    });
}
} // namespace tintforge_test
