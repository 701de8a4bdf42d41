#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/foundation/memory/LabelAllocator.h"

class CallLayerGLES;
struct GraphicsCapsGLES;
struct VertexChannelBindings;

// The text routines of GLSL programs on the OpenGL ES device: splitting one
// program text into its stages, the driver fixes applied before compiling and
// the fixed attribute locations bound before linking. Program texts come from
// asset files: every scan stays inside the text it is given.

using GlslText = std::basic_string<char, std::char_traits<char>, LabelAllocator<char, kMemShader>>;

// The text of every "#ifdef NAME" ... "#endif" block of a stage (nested
// conditionals kept whole), and the text around them. An unterminated block
// stays in the rest.
struct StageBlocksGLES
{
    GlslText blocks;
    GlslText rest;
};
StageBlocksGLES ExtractShaderStageBlocks(std::string_view stageName, std::string_view text);

// The per-stage sources of one program text: the common text goes in front of
// the vertex and fragment blocks, and of the others when they hold more than
// two characters; all trimmed.
struct GlslStageSourcesGLES
{
    GlslText vertex, fragment, geometry, hull, domain;
};
GlslStageSourcesGLES SplitGlslProgramText(std::string_view text);

// The leading directive lines ("#version", "#extension" ...) with the blank
// space around them, and the rest.
struct DirectiveSplitGLES
{
    std::string_view header;
    std::string_view body;
};
DirectiveSplitGLES SplitDirectiveHeader(std::string_view source);

// On Adreno, the define shaders test for the driver's workarounds, after the
// header; false (out untouched) elsewhere.
bool AddAdrenoDefine(const GraphicsCapsGLES& caps, std::string_view source, GlslText& out);
// A vertex source as compiled: with the Adreno define where it applies.
GlslText FixVertexSource(const GraphicsCapsGLES& caps, std::string_view source);
// A fragment source as compiled: on ES levels a default float precision when
// the source declares none, and the Adreno define.
GlslText FixFragmentSource(const GraphicsCapsGLES& caps, std::string_view source);
uint32_t CompileFragmentShaderGLES(CallLayerGLES& layer, std::string_view source);

// Binds the fixed attribute locations of the inputs the vertex source uses
// (both naming schemes), and records which mesh channel feeds which input.
// Called between creating and linking the program; false after the "too many
// vertex attributes" error, with the later inputs unbound.
bool BindVertexAttributeLocations(CallLayerGLES& layer, std::string_view vertexSource,
                                  VertexChannelBindings& bindings, uint32_t program);
