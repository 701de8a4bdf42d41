#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The shaders of the conversion tests and the live draw: a lit shader with
// properties, state inherited from its subshader, a property-referenced ZTest
// and stencil reference, a UsePass, a fallback, and vertex and fragment
// programs over compiled records for "gles3 " and "glcore "; and the base
// shader it refers to.
namespace tintforge_test
{
extern const char* const kLitShaderText;
extern const char* const kBaseShaderText;

// Program types of the records.
constexpr int kRecordTypeES3 = 4;
constexpr int kRecordTypeCore = 6;

// The GLSL text of a colour program: _Color, or green with the tint keyword.
std::string ColorProgramText(bool desktop, bool tinted);
// The lit shader's indexed blob: records 0-2 vertex (ES 3, core, core with
// TINT_ON), 3-4 fragment (ES 3, core).
std::vector<uint8_t> LitShaderBlob();
} // namespace tintforge_test
