#pragma once
// The shaders' programs compiled into the records and the compressed blob a
// stored shader keeps, and the tables of the shaders stored alike.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/shaders/Shader.h"
#include "tools/databuilder/StoredShader.h"
#include "tools/serializedfile/SerializedFileWriter.h"

#include "BuiltinShaderSources.h"

namespace databuilder
{
// What a shader's programs read beyond the position: the vertex colour, and
// for sprites a texture coordinate and "_MainTex".
enum ProgramInputs
{
    kPositionOnly,
    kVertexColor,
    kSpriteInputs,
    // A direction in texture coordinate 0 (the cube-map utilities' quads).
    kDirectionInputs,
    // Texture coordinate 0 and "_MainTex" (the blit's quad).
    kTexturedInputs,
    // Colour and texture coordinate 0, the texture found by its name in the
    // program (the flares' and halos' strips).
    kColorTexturedInputs,
    // The GUI's: colour and texture coordinate, "_MainTex" and the clip
    // texture "_GUIClipTexture".
    kGUIInputs,
    // Texture coordinate 0 and the view ray in the normal, "_ShadowMapTexture"
    // (the shadow collector's quad).
    kCollectorInputs,
};

// One program kind of a shader: its type and its GLSL text (both stages).
struct ProgramText
{
    uint32_t programType;
    const char* glsl;
};

// The shader's blob: per program kind, in order, a vertex record and a
// fragment record from its one GLSL text (kind k's at 2k and 2k + 1, as the
// text's "GpuProgramIndex" values name them), then the records made apart
// (Metal's); LZ4-compressed with its size kept.
bool CompilePrograms(std::initializer_list<ProgramText> texts, ProgramInputs inputs, StoredShader& stored,
                     std::vector<std::vector<uint8_t>> extraRecords = {});

// The unlit shader's Metal vertex and fragment records.
std::vector<std::vector<uint8_t>> UnlitMetalRecords();

// Standard's deferred and pre-pass passes (records 4 to 13, after its
// forward and META programs).
std::vector<std::vector<uint8_t>> StandardDeferredRecords();

// The deferred paths' own shaders, in the global assets.
bool WriteDeferredShaders(SerializedFileWriter& writer, std::string& error);

// The cube-map utilities' shaders, in their local identifiers' order.
struct CubeShader
{
    const char* name;
    const char* text;
    const char* program;
};
inline const CubeShader kCubeShaders[] = {
    {"Hidden/CubeBlend", kCubeBlendShaderSource, kCubeBlendShaderProgram},
    {"Hidden/CubeCopy", kCubeCopyShaderSource, kCubeCopyShaderProgram},
    {"Hidden/CubeBlur", kCubeBlurShaderSource, kCubeBlurShaderProgram},
};

// Realtime GI's shaders, in their local identifiers' order: "Standard" with
// its META pass in a second program text, then the debug views'.
struct GIShader
{
    const char* name;
    const char* text;
    const char* program;
    const char* metaProgram; // null for one program text
    ProgramInputs inputs;
};
inline const GIShader kGIShaders[] = {
    {"Standard", kStandardShaderSource, kStandardShaderProgram, kStandardMetaProgram, kTexturedInputs},
    {"Hidden/GIDebug/TextureUV", kGIDebugTextureUVShaderSource, kGIDebugTextureUVShaderProgram, nullptr,
     kTexturedInputs},
    {"Hidden/GIDebug/UV1sAsPositions", kGIDebugUV1sAsPositionsShaderSource,
     kGIDebugUV1sAsPositionsShaderProgram, nullptr, kPositionOnly},
    {"Unlit/Color", kUnlitColorShaderSource, kUnlitColorShaderProgram, nullptr, kPositionOnly},
};
} // namespace databuilder
