/*
 * Packs shader program texts into the compressed blob that a stored shader carries. A GLSL text
 * becomes two records with the same code, the first with its vertex bindings and the second with
 * its textures; a Metal source becomes one record with a constant buffer. CompilePrograms joins
 * records made from texts with ready-made ones, such as those from UnlitMetalRecords or
 * StandardDeferredRecords, and compresses them. WriteDeferredShaders runs the same path for four
 * shaders and adds them to a serialized file. Record order is kept throughout, so inserting a
 * record shifts the ones after it.
 */
#include "tools/databuilder/ShaderPrograms.h"

#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/persistence/archive/Compressor.h"
#include "runtime/shaders/Shader.h"
#include "tools/databuilder/SampleDataFiles.h"
#include "tools/shaderblobs/CompiledProgramWriter.h"

namespace databuilder
{
namespace
{
// The mesh channels bound to the vertex inputs.
constexpr uint32_t kChannelVertex = 0;
// Channels and targets are numbered differently, so the pairs must not be mixed up: colour is
// channel 2 but target 1, the normal is channel 1 but target 2, and the first texture coordinate
// is channel 3 but target 4.
constexpr uint32_t kChannelColor = 2;
constexpr uint32_t kTargetVertex = 0;
constexpr uint32_t kTargetColor = 1;
constexpr uint32_t kChannelTexCoord0 = 3;
constexpr uint32_t kTargetTexCoord0 = 4;
constexpr uint32_t kChannelNormal = 1;
constexpr uint32_t kTargetNormal = 2;
constexpr uint32_t kTextureDimension2D = 2;

// The unlit shader's Metal programs: the position through the built-in
// model-view-projection matrix of the vertex stage's constant buffer, and
// _Color from the fragment stage's.
constexpr const char* kUnlitMetalVertex =
    "#include <metal_stdlib>\nusing namespace metal;\n"
    "struct VGlobals { float4x4 glstate_matrix_mvp; };\n"
    "struct Inputs { float4 position [[attribute(0)]]; };\n"
    "vertex float4 xlatMtlMain(Inputs in [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
    "{ return g.glstate_matrix_mvp * in.position; }\n";
// The member is named _Color and sits at the start of buffer 0, which has to agree with the
// parameter and the buffer index that the record declares.
constexpr const char* kUnlitMetalFragment = "#include <metal_stdlib>\nusing namespace metal;\n"
                                            "struct FGlobals { float4 _Color; };\n"
                                            "fragment half4 xlatMtlMain(constant FGlobals& g [[buffer(0)]])\n"
                                            "{ return half4(g._Color); }\n";

// A Metal record: its source and one constant buffer bound at index 0.
std::vector<uint8_t> MetalRecord(uint32_t programType, const char* source, const char* buffer, uint32_t size,
                                 CompiledSubProgram::Parameter parameter)
{
    CompiledSubProgram program;
    program.programType = programType;
    program.code = source;
    // Only the vertex source has a stage input, the position at attribute 0; the fragment source
    // reads nothing but its buffer, so its record gets no binding.
    if (programType == kGpuProgramTypeMetalVertex)
        program.bindings.push_back({kChannelVertex, kTargetVertex});
    CompiledSubProgram::Group group;
    group.name = buffer;
    group.size = size;
    group.parameters.push_back(parameter);
    program.groups.push_back(group);
    // The resource repeats the group's name, which ties the parameter layout to the buffer at
    // index 0.
    program.resources.push_back({buffer, CompiledSubProgram::kBufferBinding, 0, 0});
    return WriteCompiledSubProgram(program);
}
} // namespace

std::vector<std::vector<uint8_t>> UnlitMetalRecords()
{
    CompiledSubProgram::Parameter mvp;
    mvp.name = "glstate_matrix_mvp";
    mvp.rows = 4;
    mvp.columns = 4;
    mvp.isMatrix = true;
    CompiledSubProgram::Parameter color;
    color.name = "_Color";
    // The sizes are those of the Metal structs: a 4x4 float matrix is 16 x 4 = 64 bytes, and a
    // float4 is 4 x 4 = 16. They must change along with the structs in the sources.
    return {MetalRecord(kGpuProgramTypeMetalVertex, kUnlitMetalVertex, "VGlobals", 64, mvp),
            MetalRecord(kGpuProgramTypeMetalFragment, kUnlitMetalFragment, "FGlobals", 16, color)};
}

// Fills the blob and its decompressed size in stored; the name and script stay the caller's job.
// With two texts and the two unlit Metal records, the texts take records 0 to 3 and the Metal ones
// 4 and 5. On false the contents of stored are not to be used.
bool CompilePrograms(std::initializer_list<ProgramText> texts, ProgramInputs inputs, StoredShader& stored,
                     std::vector<std::vector<uint8_t>> extraRecords)
{
    std::vector<std::vector<uint8_t>> records;
    for (const ProgramText& text : texts)
    {
        CompiledSubProgram program;
        program.programType = text.programType;
        program.code = text.glsl;
        // The position is bound for every input set; the conditions below add the further inputs
        // that a set needs.
        program.bindings.push_back({kChannelVertex, kTargetVertex});
        if (inputs == kVertexColor || inputs == kSpriteInputs || inputs == kGUIInputs ||
            inputs == kColorTexturedInputs)
            program.bindings.push_back({kChannelColor, kTargetColor});
        if (inputs == kSpriteInputs || inputs == kDirectionInputs || inputs == kGUIInputs ||
            inputs == kTexturedInputs || inputs == kColorTexturedInputs || inputs == kCollectorInputs)
            program.bindings.push_back({kChannelTexCoord0, kTargetTexCoord0});
        if (inputs == kCollectorInputs)
            program.bindings.push_back({kChannelNormal, kTargetNormal});
        records.push_back(WriteCompiledSubProgram(program));
        // The same program object serves for the second record. Without this clear, the texture
        // record would repeat the vertex bindings.
        program.bindings.clear();
        if (inputs == kSpriteInputs || inputs == kGUIInputs || inputs == kTexturedInputs)
            program.resources.push_back({"_MainTex", CompiledSubProgram::kTexture, 0,
                                         CompiledSubProgram::TextureExtra(kTextureDimension2D, 0)});
        if (inputs == kCollectorInputs)
            program.resources.push_back({"_ShadowMapTexture", CompiledSubProgram::kTexture, 0,
                                         CompiledSubProgram::TextureExtra(kTextureDimension2D, 0)});
        // Unit 0 already holds _MainTex for these inputs, so the clip texture takes unit 1, given
        // both as the binding index and inside the extra value.
        if (inputs == kGUIInputs)
            program.resources.push_back({"_GUIClipTexture", CompiledSubProgram::kTexture, 1,
                                         CompiledSubProgram::TextureExtra(kTextureDimension2D, 1)});
        records.push_back(WriteCompiledSubProgram(program));
    }
    // The list was taken by value, so its records can be moved out without touching the caller's
    // copy.
    for (std::vector<uint8_t>& record : extraRecords)
        records.push_back(std::move(record));
    const std::vector<uint8_t> blob = WriteIndexedProgramBlob(records);

    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    if (compressor == nullptr)
        return false;
    // The buffer is first sized for the worst case. Compress then leaves the real length in size,
    // and the second resize trims the blob to it.
    uint64_t size = compressor->GetMaxCompressedSize(blob.size());
    stored.blob.resize_uninitialized(size_t(size));
    bool compressed = compressor->Compress(blob.data(), blob.size(), stored.blob.data(), size, 9);
    // The compressor is released before the result is returned, so a failed compression frees it
    // too.
    DestroyCompressor(compressor, kMemTempAlloc);
    stored.blob.resize_uninitialized(size_t(size));
    stored.decompressedSize = uint32_t(blob.size());
    return compressed;
}

namespace
{
// One variant of a program text: the defines go in after its version line,
// the keywords with both records; the vertex record binds the position and
// the inputs asked for, the fragment record lists the textures (by unit).
struct ProgramVariant
{
    // Callers fill these by position, so the order of the fields matters.
    const char* glsl;
    std::string defines;
    std::vector<std::string> keywords;
};

void AppendVariantRecords(const ProgramVariant& variant, bool normal, bool texCoord,
                          const std::vector<std::pair<const char*, uint32_t>>& textures,
                          std::vector<std::vector<uint8_t>>& records)
{
    // GLSL wants the version directive before other code, so the defines go in right after the
    // first newline. In a text that starts with "#version 300 es" the newline is at index 15 and
    // the defines are inserted at 16. The text must therefore open with its version line, and the
    // defines must end in a newline of their own. A text without a newline is left as it is.
    std::string code = variant.glsl;
    const size_t lineEnd = code.find('\n');
    if (!variant.defines.empty() && lineEnd != std::string::npos)
        code.insert(lineEnd + 1, variant.defines);
    CompiledSubProgram program;
    program.programType = kGpuProgramTypeGLES3;
    program.code = code;
    // Both records of the pair carry the same keywords, as program is reused for the second one.
    program.keywords = variant.keywords;
    program.bindings.push_back({kChannelVertex, kTargetVertex});
    if (texCoord)
        program.bindings.push_back({kChannelTexCoord0, kTargetTexCoord0});
    if (normal)
        program.bindings.push_back({kChannelNormal, kTargetNormal});
    records.push_back(WriteCompiledSubProgram(program));
    program.bindings.clear();
    // Units follow the order of the texture list, so reordering a list moves its textures to other
    // units. The reflections list has tavro_SpecCube0 fifth, which gives it unit 4.
    uint32_t unit = 0;
    for (const auto& [name, dimension] : textures)
    {
        program.resources.push_back({name, CompiledSubProgram::kTexture, unit,
                                     CompiledSubProgram::TextureExtra(dimension, int(unit))});
        ++unit;
    }
    records.push_back(WriteCompiledSubProgram(program));
}

constexpr uint32_t kTextureDimensionCube = 4;

// The lights' four variants (point, spot, directional, directional with
// collected shadows), with the extra defines of a pass.
void AppendLightRecords(const std::string& defines, std::vector<std::vector<uint8_t>>& records)
{
    // The four variants share this list, so a texture keeps its unit across them:
    // _CameraDepthTexture is at 0 and _ShadowMapTexture at 6, even for a variant without
    // SHADOWS_SCREEN.
    const std::vector<std::pair<const char*, uint32_t>> textures = {
        {"_CameraDepthTexture", kTextureDimension2D},    {"_CameraGBufferTexture0", kTextureDimension2D},
        {"_CameraGBufferTexture1", kTextureDimension2D}, {"_CameraGBufferTexture2", kTextureDimension2D},
        {"_CameraNormalsTexture", kTextureDimension2D},  {"_LightTextureB0", kTextureDimension2D},
        {"_ShadowMapTexture", kTextureDimension2D}};
    const std::vector<std::vector<std::string>> variants = {
        {"POINT"}, {"SPOT"}, {"DIRECTIONAL"}, {"DIRECTIONAL", "SHADOWS_SCREEN"}};
    for (const std::vector<std::string>& keywords : variants)
    {
        // The pass's defines come first, then one line per keyword. The last variant with "#define
        // PREPASS 1" ends up with PREPASS, DIRECTIONAL and SHADOWS_SCREEN defined, but only the
        // latter two are stored as keywords.
        std::string variantDefines = defines;
        for (const std::string& keyword : keywords)
            variantDefines += "#define " + keyword + " 1\n";
        AppendVariantRecords({kDeferredLightProgram, variantDefines, keywords}, true, false, textures,
                             records);
    }
}
} // namespace

// Returns ten records, two for each of five variants: 0 to 3 for the deferred program without and
// with HDR, 4 and 5 for the pre-pass base, 6 to 9 for the pre-pass final without and with HDR.
std::vector<std::vector<uint8_t>> StandardDeferredRecords()
{
    std::vector<std::vector<uint8_t>> records;
    const std::vector<std::pair<const char*, uint32_t>> mainTex = {{"_MainTex", kTextureDimension2D}};
    AppendVariantRecords({kStandardDeferredProgram, "", {}}, true, true, mainTex, records);
    AppendVariantRecords({kStandardDeferredProgram, "#define TAVRO_HDR_ON 1\n", {"TAVRO_HDR_ON"}}, true, true,
                         mainTex, records);
    // PREPASS_BASE is a define without a keyword: it picks the base half of the shared text, while
    // the HDR variants carry a keyword as well so that they can be told apart.
    AppendVariantRecords({kStandardPrePassProgram, "#define PREPASS_BASE 1\n", {}}, true, true, mainTex,
                         records);
    // The light buffer comes second and so lands on unit 1, leaving _MainTex on unit 0 as in the
    // other variants.
    const std::vector<std::pair<const char*, uint32_t>> final = {{"_MainTex", kTextureDimension2D},
                                                                 {"_LightBuffer", kTextureDimension2D}};
    AppendVariantRecords({kStandardPrePassProgram, "", {}}, true, true, final, records);
    AppendVariantRecords(
        {kStandardPrePassProgram, "#define HDR_LIGHT_PREPASS_ON 1\n", {"HDR_LIGHT_PREPASS_ON"}}, true, true,
        final, records);
    return records;
}

// Builds the record lists of all four shaders first, then compresses and adds them one by one. A
// failure stops the loop with the shader's name in error, and shaders added before it stay in the
// writer.
bool WriteDeferredShaders(SerializedFileWriter& writer, std::string& error)
{
    struct DeferredShader
    {
        int64_t local;
        const char* name;
        const char* text;
        std::vector<std::vector<uint8_t>> records;
    };
    std::vector<DeferredShader> shaders;

    DeferredShader shading{
        kDeferredShadingShaderLocal, "Hidden/Internal-DeferredShading", kDeferredShadingShaderSource, {}};
    // The lights take records 0 to 7, four variants of two records, and the final program follows
    // as 8 and 9.
    AppendLightRecords("", shading.records);
    AppendVariantRecords({kDeferredFinalProgram, "", {}}, false, true,
                         {{"_LightBuffer", kTextureDimension2D}}, shading.records);
    shaders.push_back(std::move(shading));

    DeferredShader reflections{kDeferredReflectionsShaderLocal,
                               "Hidden/Internal-DeferredReflections",
                               kDeferredReflectionsShaderSource,
                               {}};
    AppendVariantRecords({kDeferredReflectionsProgram, "", {}}, true, false,
                         {{"_CameraDepthTexture", kTextureDimension2D},
                          {"_CameraGBufferTexture0", kTextureDimension2D},
                          {"_CameraGBufferTexture1", kTextureDimension2D},
                          {"_CameraGBufferTexture2", kTextureDimension2D},
                          {"tavro_SpecCube0", kTextureDimensionCube}},
                         reflections.records);
    // The composite draws with the position alone and reads a single texture. Its records are 2
    // and 3, after the reflections' pair.
    AppendVariantRecords({kDeferredCompositeProgram, "", {}}, false, false,
                         {{"_CameraReflectionsTexture", kTextureDimension2D}}, reflections.records);
    shaders.push_back(std::move(reflections));

    DeferredShader prePass{
        kPrePassLightingShaderLocal, "Hidden/Internal-PrePassLighting", kPrePassLightingShaderSource, {}};
    // The HDR lights repeat the same keyword sets, so the keywords do not separate the two groups;
    // their place does, with 0 to 7 for the plain pass and 8 to 15 for HDR.
    AppendLightRecords("#define PREPASS 1\n", prePass.records);
    AppendLightRecords("#define PREPASS 1\n#define HDR_PASS 1\n", prePass.records);
    shaders.push_back(std::move(prePass));

    DeferredShader combine{kCombineDepthNormalsShaderLocal,
                           kCombineDepthNormalsShaderName,
                           kCombineDepthNormalsShaderSource,
                           {}};
    AppendVariantRecords(
        {kCombineDepthNormalsProgram, "", {}}, false, true,
        {{"_CameraDepthTexture", kTextureDimension2D}, {"_CameraNormalsTexture", kTextureDimension2D}},
        combine.records);
    shaders.push_back(std::move(combine));

    for (DeferredShader& shader : shaders)
    {
        StoredShader stored;
        stored.name = shader.name;
        stored.script = shader.text;
        // With no texts given, the blob holds just the prepared records, and kPositionOnly has no
        // effect. The records are moved out, so shader.records must not be read after this call.
        if (!CompilePrograms({}, kPositionOnly, stored, std::move(shader.records)))
        {
            error = std::string("cannot compress the programs of ") + shader.name;
            return false;
        }
        // The shader goes in as a plain value under the Shader class ID, so no live engine object
        // has to be made for it.
        writer.AddValue(shader.local, Shader::kClassID, "Shader", stored);
    }
    return true;
}
} // namespace databuilder
