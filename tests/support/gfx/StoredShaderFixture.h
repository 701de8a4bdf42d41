#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/archive/Compressor.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/shaders/Shader.h"
#include "tools/databuilder/StoredShader.h"
#include "tools/shaderblobs/CompiledProgramWriter.h"

// Shaders with compiled OpenGL ES 3 programs, read as a file stores them, for
// the tests that draw on real GL. The test links the shader library and the
// shader-blob writer.

// An OpenGL ES 3 sub-program of the given text reading the given colours and
// textures.
inline std::vector<uint8_t> StoredProgramRecord(const char* code, const std::vector<const char*>& colors,
                                                const std::vector<const char*>& textures)
{
    CompiledSubProgram program;
    program.programType = 4; // OpenGL ES 3
    program.code = code;
    program.bindings.push_back({0, 0});
    for (const char* name : colors)
    {
        CompiledSubProgram::Parameter color;
        color.name = name;
        program.groups[0].parameters.push_back(color);
    }
    for (const char* name : textures)
    {
        CompiledSubProgram::Resource texture;
        texture.name = name;
        texture.index = uint32_t(program.resources.size());
        texture.extra = CompiledSubProgram::TextureExtra(2, int(program.resources.size()));
        program.resources.push_back(texture);
    }
    return WriteCompiledSubProgram(program);
}

// The shader of the script with the records as its LZ4-compressed program
// blob, written and read back through the stored form.
inline Shader* LoadStoredShader(const char* script, const std::vector<std::vector<uint8_t>>& records)
{
    const std::vector<uint8_t> blob = WriteIndexedProgramBlob(records);
    StoredShader stored;
    stored.name = "Stored";
    stored.script = script;
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    uint64_t size = compressor->GetMaxCompressedSize(blob.size());
    stored.blob.resize_uninitialized(size_t(size));
    EXPECT_TRUE(compressor->Compress(blob.data(), blob.size(), stored.blob.data(), size, 9));
    DestroyCompressor(compressor, kMemTempAlloc);
    stored.blob.resize_uninitialized(size_t(size));
    stored.decompressedSize = uint32_t(blob.size());

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer write(0);
    write.SetupWrite(writer);
    stored.Transfer(write);
    EXPECT_TRUE(write.EndWriting());

    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
    MemoryCacheReader reader(bytes.data(), bytes.size());
    BinaryReadTransfer read(0);
    read.GetReader().InitRead(reader, 0, bytes.size());
    shader->Transfer(read);
    read.GetReader().EndRead();
    shader->OnLoaded(4);
    return shader;
}

// The shader of the script with one program for both stages that reads
// _MainTex at texture coordinate 0, as the full-screen blits' programs do:
// the vertex stage binds the position and that coordinate.
inline Shader* LoadTexturedShader(const char* script, const char* program)
{
    CompiledSubProgram compiled;
    compiled.programType = 4; // OpenGL ES 3
    compiled.code = program;
    compiled.bindings = {{0, 0}, {3, 4}};
    const std::vector<uint8_t> vertex = WriteCompiledSubProgram(compiled);
    compiled.bindings.clear();
    CompiledSubProgram::Resource texture;
    texture.name = "_MainTex";
    texture.index = 0;
    texture.extra = CompiledSubProgram::TextureExtra(2, 0);
    compiled.resources.push_back(texture);
    const std::vector<uint8_t> fragment = WriteCompiledSubProgram(compiled);
    return LoadStoredShader(script, {vertex, fragment});
}

// "Tests/Unlit": one pass of the forward loop's ALWAYS mode that draws the
// material's _Color over every pixel it covers, both faces.
inline constexpr const char* kTestUnlitShader = R"(Shader "Tests/Unlit" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader {
    Pass {
        Tags { "LightMode" = "Always" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

// Both stages of a program that draws _Color: the position through the
// model-view-projection matrix, the colour on every pixel.
inline constexpr const char* kTestUnlitProgram = R"(#version 300 es
uniform highp vec4 _Color;
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = _Color; }
#endif
)";

// "Tests/Unlit" with its program for both stages.
inline Shader* LoadTestUnlitShader()
{
    const std::vector<uint8_t> record = StoredProgramRecord(kTestUnlitProgram, {"_Color"}, {});
    return LoadStoredShader(kTestUnlitShader, {record, record});
}

// Both stages of a program that draws one colour, a GLSL vec4 expression
// ("vec4(1.0, 1.0, 0.0, 1.0)"), on every pixel it covers.
inline std::string SolidColorProgram(const char* color)
{
    return std::string(R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = )") +
           color + "; }\n#endif\n";
}
