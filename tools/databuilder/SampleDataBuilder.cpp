#include "tools/databuilder/SampleDataBuilder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/persistence/archive/Compressor.h"
#include "runtime/persistence/persistentmanager/PreloadData.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/RuntimeInitializeOnLoadManager.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/ui/text/Font.h"
#include "tools/databuilder/StoredShader.h"
#include "tools/databuilder/content/GameContent.h"
#include "tools/serializedfile/SerializedFileWriter.h"
#include "tools/shaderblobs/CompiledProgramWriter.h"
#include "tools/soundgen/SoundGen.h"

#include "BuiltinShaderSources.h"

namespace
{
const char* const kFileNames[] = {"globalgamemanagers",      "globalgamemanagers.assets",
                                  "sharedassets0.assets",    "level0",
                                  "tavro default resources", "globalgamemanagers.assets.resource"};
// Local identifiers of the built-in resources the builder provides.
constexpr int64_t kErrorShaderLocal = 17;
constexpr int64_t kClearShaderLocal = 68;
constexpr int64_t kSpritesShaderLocal = 10753;
constexpr int64_t kGUITextureShaderLocal = 9000;
constexpr int64_t kGUITextShaderLocal = 9001;
constexpr int64_t kPlainGUITextureShaderLocal = 9002;
constexpr int64_t kSpritesMaterialLocal = kSampleDefaultSpriteMaterialLocal;
// The render settings' default spot cookie.
constexpr int64_t kSoftCookieLocal = 10001;
constexpr int kSoftCookieSize = 32;
// The deferred paths' volumes: the probe box, the point lights' spheres (the
// finer one for lights large on screen) and the spot lights' pyramid.
constexpr int64_t kCubeVolumeLocal = 10202;
constexpr int64_t kIcosphereLocal = 10211;
constexpr int64_t kIcosahedronLocal = 10212;
constexpr int64_t kPyramidLocal = 10213;
// The built-in font "Arial.ttf": its material, the font and its atlas texture.
constexpr int64_t kArialMaterialLocal = 10100;
constexpr int64_t kArialFontLocal = 10102;
constexpr int64_t kArialTextureLocal = 10103;
// The file the built-in font embeds: DejaVu Sans from fonts-dejavu-core,
// installed by scripts/setup (content/fonts/Arial.ttf.txt holds its licence).
constexpr const char* kArialFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Build settings: the one scene, and OpenGL ES 3 before OpenGL ES 2.
constexpr const char* kFirstScenePath = "Assets/Scenes/Main.tavro";
const int32_t kGraphicsAPIs[] = {11, 8};
constexpr int32_t kMetalGraphicsAPI = 16;
constexpr uint16_t kMainCameraTag = 5;
constexpr const char* kGlobalAssetsFileName = "globalgamemanagers.assets";
constexpr const char* kSharedAssetsFileName = "sharedassets0.assets";
// Local identifiers of the assets: every assets file starts with its preload
// list; the unlit shader in the global managers' assets, the cube's mesh and
// material in the first scene's.
constexpr int64_t kPreloadDataLocal = 1;
constexpr int64_t kUnlitShaderLocal = 2;
// The 2-D toolkit's sprite shader, found by name by the collections the game
// builds at run time.
constexpr int64_t kToolkitSpriteShaderLocal = kSampleSpriteShaderLocal;
// The sample's sky shader beside the unlit one, its material beside the cube's.
constexpr int64_t kSkyShaderLocal = 4;
// The reflection probes' cube-map blend, copy and blur shaders, found by name.
constexpr int64_t kFirstCubeShaderLocal = 5;
// The blits' copy shader, found by name, after the three cube-map shaders.
constexpr int64_t kBlitCopyShaderLocal = 8;
constexpr const char* kBlitCopyShaderName = "Hidden/BlitCopy";
// The lens flares' and the halos' shaders, found by name.
constexpr int64_t kFlareShaderLocal = 9;
constexpr const char* kFlareShaderName = "Hidden/Internal-Flare";
constexpr int64_t kHaloShaderLocal = 10;
constexpr const char* kHaloShaderName = "Hidden/Internal-Halo";
// The canvases' default shader, found by name for their default material.
constexpr int64_t kUIDefaultShaderLocal = 11;
constexpr const char* kUIDefaultShaderName = "UI/Default";
// The screen-space shadows' collector, found by name.
constexpr int64_t kCollectShadowsShaderLocal = 12;
constexpr const char* kCollectShadowsShaderName = "Hidden/Internal-PrePassCollectShadows";
// Realtime GI's default META surface and its debug views' shaders, found by name.
constexpr int64_t kFirstGIShaderLocal = 13;
// The deferred paths' shaders: the graphics settings' three, and the
// depth-normals combine found by name.
constexpr int64_t kDeferredShadingShaderLocal = 20;
constexpr int64_t kDeferredReflectionsShaderLocal = 21;
constexpr int64_t kPrePassLightingShaderLocal = 22;
constexpr int64_t kCombineDepthNormalsShaderLocal = 23;
constexpr const char* kCombineDepthNormalsShaderName = "Hidden/Internal-CombineDepthNormals";
constexpr const char* kToolkitSpriteShaderName = kSampleSpriteShaderName;
// The sample game's atlases from the art generator: each one's PNG bytes and
// its atlas description as text assets of the global managers' assets, from
// this local identifier on, two each, under their resources paths.
constexpr int64_t kFirstAtlasLocal = 100;
constexpr const char* kAtlasResourcePrefix = "px2d/atlases/";

// The sample game's bitmap fonts from the art generator, stored the same way:
// each one's PNG atlas and its glyph description, from this identifier on.
constexpr int64_t kFirstFontLocal = 500;
constexpr const char* kFontResourcePrefix = "px2d/fonts/";

// The stems of a comma-separated list of what artgen drew, in build order.
std::vector<std::string> StemList(const std::string& list)
{
    std::vector<std::string> stems;
    size_t start = 0;
    while (start < list.size())
    {
        size_t comma = list.find(',', start);
        size_t end = comma == std::string::npos ? list.size() : comma;
        if (end > start)
            stems.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return stems;
}

std::vector<std::string> AtlasStems()
{
    return StemList(TAVRO_GAME_ART_STEMS);
}

std::vector<std::string> FontStems()
{
    return StemList(TAVRO_GAME_FONT_STEMS);
}

// The sample game's documents (its data, each stage's layout and waves): the
// JSON files of content/game's document folders, as text assets of the global
// managers' assets from this local identifier on, each under the resources
// path of its folder and file stem ("data/traps", "levels/crypt-1").
constexpr int64_t kFirstDocumentLocal = 1000;

// The game's sound clips from the sound generator: each one's wave file
// packed into the global managers' resource file, and an audio clip of the
// global managers' assets from this local identifier on, under "Sounds/<name>"
// in the resources, where the sound manager loads its clips by name.
constexpr int64_t kFirstClipLocal = 3000;
constexpr const char* kClipResourcePrefix = "Sounds/";
constexpr const char* kSoundResourceFile = "globalgamemanagers.assets.resource";

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    bool read = std::ferror(file) == 0;
    return std::fclose(file) == 0 && read;
}

constexpr int64_t kCubeMeshLocal = 2;
constexpr int64_t kCubeMaterialLocal = 3;
constexpr int64_t kSkyMaterialLocal = 4;

// While it lives, the objects of the file being written are named by their
// references: an instance ID is written as {its file, its local identifier},
// the file being the quotient by kFileStride (0 the file itself, n its
// external file n) and the local identifier the remainder.
constexpr int32_t kFileStride = 100000;

int32_t Reference(int32_t file, int64_t local)
{
    return int32_t(file * kFileStride + local);
}

class LocalIdentifierReferences : public IObjectPersistence
{
public:
    LocalIdentifierReferences() : m_Previous(&GetObjectPersistence()) { SetObjectPersistence(this); }
    ~LocalIdentifierReferences() override { SetObjectPersistence(m_Previous); }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        return FileAndPathID{instanceID / kFileStride, instanceID % kFileStride};
    }

private:
    IObjectPersistence* m_Previous;
};

// The objects of one file, made outside the instance-ID map (they exist only
// to be written, each under its reference) and freed with the list, newest
// first.
class WrittenObjects
{
public:
    WrittenObjects() = default;
    WrittenObjects(const WrittenObjects&) = delete;
    WrittenObjects& operator=(const WrittenObjects&) = delete;
    ~WrittenObjects()
    {
        for (auto object = m_Objects.rbegin(); object != m_Objects.rend(); ++object)
            DestructAndFreeObject(*object);
    }

    template <class T> T& Make(int32_t reference)
    {
        auto* object = static_cast<T*>(ProduceObject<T>(kMemBaseObject, kCreateObjectFromNonMainThread));
        object->SetInstanceID(reference);
        m_Objects.push_back(object);
        return *object;
    }

    // An active game object of the file; the stored flags only: it must not
    // join a live scene.
    GameObject& MakeGameObject(int64_t local, const char* name, uint16_t tag)
    {
        GameObject& gameObject = Make<GameObject>(Reference(0, local));
        gameObject.SetName(name);
        gameObject.SetActive(true);
        gameObject.GetActiveListNode().RemoveFromList();
        gameObject.SetTag(tag);
        gameObject.GetActiveListNode().RemoveFromList();
        return gameObject;
    }

    template <class T> T& AddComponent(GameObject& gameObject, int64_t local)
    {
        T& component = Make<T>(Reference(0, local));
        gameObject.AttachComponentNoNotify(&component);
        gameObject.GetComponentContainerInternal().back().instanceID = component.GetInstanceID();
        return component;
    }

    void AddTo(SerializedFileWriter& writer) const
    {
        for (Object* object : m_Objects)
            if (object->GetInstanceID() < kFileStride)
                writer.AddEngineObject(object->GetInstanceID(), *object);
    }

private:
    std::vector<Object*> m_Objects;
};

bool Write(const SerializedFileWriter& writer, const std::string& folder, const char* name,
           std::string& error)
{
    std::string path = folder + "/" + name;
    if (writer.WriteToFile(path.c_str()))
        return true;
    error = "cannot write " + path;
    return false;
}

void AddManager(SerializedFileWriter& writer, int slot, Object& manager)
{
    writer.AddEngineObject(slot + 1, manager);
}

// The mesh channels bound to the vertex inputs.
constexpr uint32_t kChannelVertex = 0;
constexpr uint32_t kChannelColor = 2;
constexpr uint32_t kTargetVertex = 0;
constexpr uint32_t kTargetColor = 1;
constexpr uint32_t kChannelTexCoord0 = 3;
constexpr uint32_t kTargetTexCoord0 = 4;
constexpr uint32_t kChannelNormal = 1;
constexpr uint32_t kTargetNormal = 2;
constexpr uint32_t kTextureDimension2D = 2;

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
// The unlit shader's Metal programs: the position through the built-in
// model-view-projection matrix of the vertex stage's constant buffer, and
// _Color from the fragment stage's.
constexpr const char* kUnlitMetalVertex =
    "#include <metal_stdlib>\nusing namespace metal;\n"
    "struct VGlobals { float4x4 glstate_matrix_mvp; };\n"
    "struct Inputs { float4 position [[attribute(0)]]; };\n"
    "vertex float4 xlatMtlMain(Inputs in [[stage_in]], constant VGlobals& g [[buffer(0)]])\n"
    "{ return g.glstate_matrix_mvp * in.position; }\n";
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
    if (programType == kGpuProgramTypeMetalVertex)
        program.bindings.push_back({kChannelVertex, kTargetVertex});
    CompiledSubProgram::Group group;
    group.name = buffer;
    group.size = size;
    group.parameters.push_back(parameter);
    program.groups.push_back(group);
    program.resources.push_back({buffer, CompiledSubProgram::kBufferBinding, 0, 0});
    return WriteCompiledSubProgram(program);
}

// The unlit shader's Metal vertex and fragment records.
std::vector<std::vector<uint8_t>> UnlitMetalRecords()
{
    CompiledSubProgram::Parameter mvp;
    mvp.name = "glstate_matrix_mvp";
    mvp.rows = 4;
    mvp.columns = 4;
    mvp.isMatrix = true;
    CompiledSubProgram::Parameter color;
    color.name = "_Color";
    return {MetalRecord(kGpuProgramTypeMetalVertex, kUnlitMetalVertex, "VGlobals", 64, mvp),
            MetalRecord(kGpuProgramTypeMetalFragment, kUnlitMetalFragment, "FGlobals", 16, color)};
}

bool CompilePrograms(std::initializer_list<ProgramText> texts, ProgramInputs inputs, StoredShader& stored,
                     std::vector<std::vector<uint8_t>> extraRecords = {})
{
    std::vector<std::vector<uint8_t>> records;
    for (const ProgramText& text : texts)
    {
        CompiledSubProgram program;
        program.programType = text.programType;
        program.code = text.glsl;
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
        program.bindings.clear();
        if (inputs == kSpriteInputs || inputs == kGUIInputs || inputs == kTexturedInputs)
            program.resources.push_back({"_MainTex", CompiledSubProgram::kTexture, 0,
                                         CompiledSubProgram::TextureExtra(kTextureDimension2D, 0)});
        if (inputs == kCollectorInputs)
            program.resources.push_back({"_ShadowMapTexture", CompiledSubProgram::kTexture, 0,
                                         CompiledSubProgram::TextureExtra(kTextureDimension2D, 0)});
        if (inputs == kGUIInputs)
            program.resources.push_back({"_GUIClipTexture", CompiledSubProgram::kTexture, 1,
                                         CompiledSubProgram::TextureExtra(kTextureDimension2D, 1)});
        records.push_back(WriteCompiledSubProgram(program));
    }
    for (std::vector<uint8_t>& record : extraRecords)
        records.push_back(std::move(record));
    const std::vector<uint8_t> blob = WriteIndexedProgramBlob(records);

    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    if (compressor == nullptr)
        return false;
    uint64_t size = compressor->GetMaxCompressedSize(blob.size());
    stored.blob.resize_uninitialized(size_t(size));
    bool compressed = compressor->Compress(blob.data(), blob.size(), stored.blob.data(), size, 9);
    DestroyCompressor(compressor, kMemTempAlloc);
    stored.blob.resize_uninitialized(size_t(size));
    stored.decompressedSize = uint32_t(blob.size());
    return compressed;
}

// One variant of a program text: the defines go in after its version line,
// the keywords with both records; the vertex record binds the position and
// the inputs asked for, the fragment record lists the textures (by unit).
struct ProgramVariant
{
    const char* glsl;
    std::string defines;
    std::vector<std::string> keywords;
};

void AppendVariantRecords(const ProgramVariant& variant, bool normal, bool texCoord,
                          const std::vector<std::pair<const char*, uint32_t>>& textures,
                          std::vector<std::vector<uint8_t>>& records)
{
    std::string code = variant.glsl;
    const size_t lineEnd = code.find('\n');
    if (!variant.defines.empty() && lineEnd != std::string::npos)
        code.insert(lineEnd + 1, variant.defines);
    CompiledSubProgram program;
    program.programType = kGpuProgramTypeGLES3;
    program.code = code;
    program.keywords = variant.keywords;
    program.bindings.push_back({kChannelVertex, kTargetVertex});
    if (texCoord)
        program.bindings.push_back({kChannelTexCoord0, kTargetTexCoord0});
    if (normal)
        program.bindings.push_back({kChannelNormal, kTargetNormal});
    records.push_back(WriteCompiledSubProgram(program));
    program.bindings.clear();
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
    const std::vector<std::pair<const char*, uint32_t>> textures = {
        {"_CameraDepthTexture", kTextureDimension2D},    {"_CameraGBufferTexture0", kTextureDimension2D},
        {"_CameraGBufferTexture1", kTextureDimension2D}, {"_CameraGBufferTexture2", kTextureDimension2D},
        {"_CameraNormalsTexture", kTextureDimension2D},  {"_LightTextureB0", kTextureDimension2D},
        {"_ShadowMapTexture", kTextureDimension2D}};
    const std::vector<std::vector<std::string>> variants = {
        {"POINT"}, {"SPOT"}, {"DIRECTIONAL"}, {"DIRECTIONAL", "SHADOWS_SCREEN"}};
    for (const std::vector<std::string>& keywords : variants)
    {
        std::string variantDefines = defines;
        for (const std::string& keyword : keywords)
            variantDefines += "#define " + keyword + " 1\n";
        AppendVariantRecords({kDeferredLightProgram, variantDefines, keywords}, true, false, textures,
                             records);
    }
}

// Standard's deferred and pre-pass passes (records 4 to 13, after its
// forward and META programs).
std::vector<std::vector<uint8_t>> StandardDeferredRecords()
{
    std::vector<std::vector<uint8_t>> records;
    const std::vector<std::pair<const char*, uint32_t>> mainTex = {{"_MainTex", kTextureDimension2D}};
    AppendVariantRecords({kStandardDeferredProgram, "", {}}, true, true, mainTex, records);
    AppendVariantRecords({kStandardDeferredProgram, "#define TAVRO_HDR_ON 1\n", {"TAVRO_HDR_ON"}}, true, true,
                         mainTex, records);
    AppendVariantRecords({kStandardPrePassProgram, "#define PREPASS_BASE 1\n", {}}, true, true, mainTex,
                         records);
    const std::vector<std::pair<const char*, uint32_t>> final = {{"_MainTex", kTextureDimension2D},
                                                                 {"_LightBuffer", kTextureDimension2D}};
    AppendVariantRecords({kStandardPrePassProgram, "", {}}, true, true, final, records);
    AppendVariantRecords(
        {kStandardPrePassProgram, "#define HDR_LIGHT_PREPASS_ON 1\n", {"HDR_LIGHT_PREPASS_ON"}}, true, true,
        final, records);
    return records;
}

// The deferred paths' own shaders, in the global assets.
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
    AppendVariantRecords({kDeferredCompositeProgram, "", {}}, false, false,
                         {{"_CameraReflectionsTexture", kTextureDimension2D}}, reflections.records);
    shaders.push_back(std::move(reflections));

    DeferredShader prePass{
        kPrePassLightingShaderLocal, "Hidden/Internal-PrePassLighting", kPrePassLightingShaderSource, {}};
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
        if (!CompilePrograms({}, kPositionOnly, stored, std::move(shader.records)))
        {
            error = std::string("cannot compress the programs of ") + shader.name;
            return false;
        }
        writer.AddValue(shader.local, Shader::kClassID, "Shader", stored);
    }
    return true;
}

// The cube-map utilities' shaders, in their local identifiers' order.
struct CubeShader
{
    const char* name;
    const char* text;
    const char* program;
};
const CubeShader kCubeShaders[] = {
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
const GIShader kGIShaders[] = {
    {"Standard", kStandardShaderSource, kStandardShaderProgram, kStandardMetaProgram, kTexturedInputs},
    {"Hidden/GIDebug/TextureUV", kGIDebugTextureUVShaderSource, kGIDebugTextureUVShaderProgram, nullptr,
     kTexturedInputs},
    {"Hidden/GIDebug/UV1sAsPositions", kGIDebugUV1sAsPositionsShaderSource,
     kGIDebugUV1sAsPositionsShaderProgram, nullptr, kPositionOnly},
    {"Unlit/Color", kUnlitColorShaderSource, kUnlitColorShaderProgram, nullptr, kPositionOnly},
};

// The unlit shader the sample's material draws with, listed in the script
// mapper under the name its text declares.
bool WriteGlobalManagers(const std::string& folder, const GameContent& content, const SampleLevels& levels,
                         const SampleAssetIndex& assets, std::string& error)
{
    constexpr ObjectCreationMode kMode = kCreateObjectFromNonMainThread;
    LocalIdentifierReferences references;
    WrittenObjects shaderStandIns;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    FileIdentifier globalAssets;
    globalAssets.pathName = kGlobalAssetsFileName;
    writer.AddExternal(globalAssets);

    PlayerSettings player(kMemBaseObject, kMode);
    player.Reset();
    player.companyName = "Tavro Samples";
    player.productName = kSampleProductName;
    AddManager(writer, kManagerPlayerSettings, player);
    InputManager input(kMemBaseObject, kMode);
    AddManager(writer, kManagerInputManager, input);
    TagManager tags(kMemBaseObject, kMode);
    AddManager(writer, kManagerTagManager, tags);
    // The game's sources play through the audio manager; the title's letters
    // fall in the 2-D world the settings' gravity rules; the stage's taps find
    // the HUD's boxes through the 3-D physics manager's queries.
    AudioManager audio(kMemBaseObject, kMode);
    audio.Reset();
    Physics2DSettings physics2D(kMemBaseObject, kMode);
    physics2D.Reset();
    PhysicsManager physics(kMemBaseObject, kMode);
    physics.Reset();
    if (levels.game)
    {
        AddManager(writer, kManagerAudioManager, audio);
        AddManager(writer, kManagerPhysicsManager, physics);
        AddManager(writer, kManagerPhysics2DSettings, physics2D);
    }
    ScriptMapper shaders(kMemBaseObject, kMode);
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kUnlitShaderLocal)),
                      EngineString(kSampleUnlitShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kToolkitSpriteShaderLocal)),
                      EngineString(kToolkitSpriteShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kSkyShaderLocal)),
                      EngineString(kSampleSkyShaderName));
    int64_t cubeLocal = kFirstCubeShaderLocal;
    for (const CubeShader& cube : kCubeShaders)
        shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, cubeLocal++)), EngineString(cube.name));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kBlitCopyShaderLocal)),
                      EngineString(kBlitCopyShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kCollectShadowsShaderLocal)),
                      EngineString(kCollectShadowsShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kFlareShaderLocal)),
                      EngineString(kFlareShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kHaloShaderLocal)),
                      EngineString(kHaloShaderName));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kUIDefaultShaderLocal)),
                      EngineString(kUIDefaultShaderName));
    int64_t giLocal = kFirstGIShaderLocal;
    for (const GIShader& gi : kGIShaders)
        shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, giLocal++)), EngineString(gi.name));
    shaders.AddShader(&shaderStandIns.Make<Shader>(Reference(1, kCombineDepthNormalsShaderLocal)),
                      EngineString(kCombineDepthNormalsShaderName));
    AddManager(writer, kManagerScriptMapper, shaders);
    PravikManager scripts(kMemBaseObject, kMode);
    for (const char* assembly : kSampleScriptAssemblies)
        scripts.GetAssemblyNames().push_back(EngineString(assembly));
    if (levels.game)
        AddManager(writer, kManagerPravikManager, scripts);
    GraphicsSettings graphics(kMemBaseObject, kMode);
    graphics.ResetAfterAddComponent();
    graphics.GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader =
        ShaderReference(Reference(1, kDeferredShadingShaderLocal));
    graphics.GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Shader =
        ShaderReference(Reference(1, kDeferredReflectionsShaderLocal));
    graphics.GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader =
        ShaderReference(Reference(1, kPrePassLightingShaderLocal));
    AddManager(writer, kManagerGraphicsSettings, graphics);
    TimeManager time(kMemBaseObject, kMode);
    time.Reset();
    AddManager(writer, kManagerTimeManager, time);
    DelayedCallManager delayed(kMemBaseObject, kMode);
    AddManager(writer, kManagerDelayedCallManager, delayed);
    BuildSettings build(kMemBaseObject, kMode);
    for (const std::string& scene : levels.scenePaths)
        build.scenes.push_back(scene.c_str());
    build.m_Version = GetTavroVersionString();
    build.isDebugBuild = false;
    if (levels.metalFirst)
        build.m_GraphicsAPIs.push_back(kMetalGraphicsAPI);
    for (int32_t api : kGraphicsAPIs)
        build.m_GraphicsAPIs.push_back(api);
    AddManager(writer, kManagerBuildSettings, build);
    QualitySettings quality(kMemBaseObject, kMode);
    AddManager(writer, kManagerQualitySettings, quality);
    ResourceManager resources(kMemBaseObject, kMode);
    int64_t atlasLocal = kFirstAtlasLocal;
    for (const std::string& stem : AtlasStems())
    {
        for (const char* part : {"-atlas", "-layout"})
            resources.m_Container.emplace(EngineString((kAtlasResourcePrefix + stem + part).c_str()),
                                          PPtr<Object>(Reference(1, atlasLocal++)));
    }
    int64_t fontLocal = kFirstFontLocal;
    for (const std::string& stem : FontStems())
    {
        for (const char* part : {"-atlas", "-layout"})
            resources.m_Container.emplace(EngineString((kFontResourcePrefix + stem + part).c_str()),
                                          PPtr<Object>(Reference(1, fontLocal++)));
    }
    int64_t documentLocal = kFirstDocumentLocal;
    for (const GameDocument& document : content.documents)
        resources.m_Container.emplace(EngineString(document.resourcePath.c_str()),
                                      PPtr<Object>(Reference(1, documentLocal++)));
    int64_t clipLocal = kFirstClipLocal;
    for (const SoundClip& clip : content.clips)
        resources.m_Container.emplace(EngineString((kClipResourcePrefix + clip.name).c_str()),
                                      PPtr<Object>(Reference(1, clipLocal++)));
    // The levels' prefabs come from their own file, the second external.
    if (!assets.prefabResources.empty())
    {
        FileIdentifier prefabs;
        prefabs.pathName = kSamplePrefabFileName;
        writer.AddExternal(prefabs);
    }
    // The engine finds a resource by its path in lower case, whatever case
    // the game asks for it in.
    for (const auto& [path, local] : assets.prefabResources)
    {
        std::string key = path;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        resources.m_Container.emplace(EngineString(key.c_str()), PPtr<Object>(Reference(2, local)));
    }
    AddManager(writer, kManagerResourceManager, resources);
    RuntimeInitializeOnLoadManager onLoad(kMemBaseObject, kMode);
    AddManager(writer, kManagerRuntimeInitializeOnLoadManager, onLoad);
    const bool written = Write(writer, folder, "globalgamemanagers", error);
    // The written manager must not stay the builder's physics scene's listener.
    physics.ReleaseOnMainThread();
    return written;
}

// One drawing of the art generator as two text assets: its PNG bytes
// ("<stem>-atlas") and its description ("<stem>-layout"), at local and the
// one after it.
bool AddDrawnPair(SerializedFileWriter& writer, const char* folder, const std::string& stem, const char* what,
                  int64_t& local, std::string& error)
{
    for (const char* extension : {".png", ".txt"})
    {
        std::string path = std::string(folder) + "/" + stem + extension;
        std::string bytes;
        if (!ReadWholeFile(path, bytes))
        {
            error = std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno);
            return false;
        }
        TextAsset asset(kMemBaseObject, kCreateObjectFromNonMainThread);
        asset.SetName((stem + (extension[1] == 'p' ? "-atlas" : "-layout")).c_str());
        asset.SetScript(EngineString(bytes.data(), bytes.size()));
        writer.AddValue(local++, TextAsset::kClassID, "TextAsset", asset);
    }
    return true;
}

// The global managers' assets: the preload list (the unlit shader), the
// unlit shader with its OpenGL ES 3 and desktop core programs, the 2-D
// toolkit's sprite shader, the cube-map utilities' shaders, the canvases'
// default shader, and the atlases
// and fonts artgen drew.
bool WriteGlobalAssets(const std::string& folder, const GameContent& content, std::string& error)
{
    LocalIdentifierReferences references;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    PreloadData preload(kMemBaseObject, kCreateObjectFromNonMainThread);
    preload.m_Assets.push_back(PPtr<Object>(Reference(0, kUnlitShaderLocal)));
    preload.m_Assets.push_back(PPtr<Object>(Reference(0, kSkyShaderLocal)));
    writer.AddValue(kPreloadDataLocal, PreloadData::kClassID, "PreloadData", preload);

    StoredShader unlit;
    unlit.name = kSampleUnlitShaderName;
    unlit.script = kUnlitShaderSource;
    if (!CompilePrograms(
            {{kGpuProgramTypeGLES3, kUnlitShaderProgram}, {kGpuProgramTypeGLCore32, kUnlitShaderCoreProgram}},
            kPositionOnly, unlit, UnlitMetalRecords()))
    {
        error = std::string("cannot compress the programs of ") + kSampleUnlitShaderName;
        return false;
    }
    writer.AddValue(kUnlitShaderLocal, Shader::kClassID, "Shader", unlit);

    StoredShader sky;
    sky.name = kSampleSkyShaderName;
    sky.script = kSkyShaderSource;
    if (!CompilePrograms(
            {{kGpuProgramTypeGLES3, kSkyShaderProgram}, {kGpuProgramTypeGLCore32, kSkyShaderCoreProgram}},
            kPositionOnly, sky))
    {
        error = std::string("cannot compress the programs of ") + kSampleSkyShaderName;
        return false;
    }
    writer.AddValue(kSkyShaderLocal, Shader::kClassID, "Shader", sky);

    StoredShader toolkitSprites;
    toolkitSprites.name = kToolkitSpriteShaderName;
    toolkitSprites.script = kToolkitSpriteShaderSource;
    if (!CompilePrograms({{kGpuProgramTypeGLES3, kToolkitSpriteShaderProgram}}, kSpriteInputs,
                         toolkitSprites))
    {
        error = std::string("cannot compress the programs of ") + kToolkitSpriteShaderName;
        return false;
    }
    writer.AddValue(kToolkitSpriteShaderLocal, Shader::kClassID, "Shader", toolkitSprites);

    int64_t cubeLocal = kFirstCubeShaderLocal;
    for (const CubeShader& cube : kCubeShaders)
    {
        StoredShader stored;
        stored.name = cube.name;
        stored.script = cube.text;
        if (!CompilePrograms({{kGpuProgramTypeGLES3, cube.program}}, kDirectionInputs, stored))
        {
            error = std::string("cannot compress the programs of ") + cube.name;
            return false;
        }
        writer.AddValue(cubeLocal++, Shader::kClassID, "Shader", stored);
    }
    StoredShader blitCopy;
    blitCopy.name = kBlitCopyShaderName;
    blitCopy.script = kBlitCopyShaderSource;
    if (!CompilePrograms({{kGpuProgramTypeGLES3, kBlitCopyShaderProgram}}, kTexturedInputs, blitCopy))
    {
        error = std::string("cannot compress the programs of ") + kBlitCopyShaderName;
        return false;
    }
    writer.AddValue(kBlitCopyShaderLocal, Shader::kClassID, "Shader", blitCopy);
    StoredShader collectShadows;
    collectShadows.name = kCollectShadowsShaderName;
    collectShadows.script = kCollectShadowsShaderSource;
    if (!CompilePrograms({{kGpuProgramTypeGLES3, kCollectShadowsShaderProgram},
                          {kGpuProgramTypeGLES3, kCollectShadowsSoftShaderProgram}},
                         kCollectorInputs, collectShadows))
    {
        error = std::string("cannot compress the programs of ") + kCollectShadowsShaderName;
        return false;
    }
    writer.AddValue(kCollectShadowsShaderLocal, Shader::kClassID, "Shader", collectShadows);
    const struct
    {
        int64_t local;
        const char* name;
        const char* text;
        const char* program;
    } overlays[] = {
        {kFlareShaderLocal, kFlareShaderName, kFlareShaderSource, kFlareShaderProgram},
        {kHaloShaderLocal, kHaloShaderName, kHaloShaderSource, kHaloShaderProgram},
    };
    for (const auto& overlay : overlays)
    {
        StoredShader stored;
        stored.name = overlay.name;
        stored.script = overlay.text;
        if (!CompilePrograms({{kGpuProgramTypeGLES3, overlay.program}}, kColorTexturedInputs, stored))
        {
            error = std::string("cannot compress the programs of ") + overlay.name;
            return false;
        }
        writer.AddValue(overlay.local, Shader::kClassID, "Shader", stored);
    }
    StoredShader uiDefault;
    uiDefault.name = kUIDefaultShaderName;
    uiDefault.script = kUIDefaultShaderSource;
    if (!CompilePrograms({{kGpuProgramTypeGLES3, kUIDefaultShaderProgram}}, kSpriteInputs, uiDefault))
    {
        error = std::string("cannot compress the programs of ") + kUIDefaultShaderName;
        return false;
    }
    writer.AddValue(kUIDefaultShaderLocal, Shader::kClassID, "Shader", uiDefault);
    int64_t giShaderLocal = kFirstGIShaderLocal;
    for (const GIShader& gi : kGIShaders)
    {
        StoredShader stored;
        stored.name = gi.name;
        stored.script = gi.text;
        const bool compiled = gi.metaProgram != nullptr
                                  ? CompilePrograms({{kGpuProgramTypeGLES3, gi.program},
                                                     {kGpuProgramTypeGLES3, gi.metaProgram}},
                                                    gi.inputs, stored, StandardDeferredRecords())
                                  : CompilePrograms({{kGpuProgramTypeGLES3, gi.program}}, gi.inputs, stored);
        if (!compiled)
        {
            error = std::string("cannot compress the programs of ") + gi.name;
            return false;
        }
        writer.AddValue(giShaderLocal++, Shader::kClassID, "Shader", stored);
    }
    if (!WriteDeferredShaders(writer, error))
        return false;

    int64_t atlasLocal = kFirstAtlasLocal;
    for (const std::string& stem : AtlasStems())
        if (!AddDrawnPair(writer, TAVRO_GAME_ART_DIR, stem, "atlas", atlasLocal, error))
            return false;
    int64_t fontLocal = kFirstFontLocal;
    for (const std::string& stem : FontStems())
        if (!AddDrawnPair(writer, TAVRO_GAME_FONT_DIR, stem, "font", fontLocal, error))
            return false;
    int64_t documentLocal = kFirstDocumentLocal;
    for (const GameDocument& document : content.documents)
    {
        TextAsset asset(kMemBaseObject, kCreateObjectFromNonMainThread);
        asset.SetName(document.resourcePath.substr(document.resourcePath.find('/') + 1).c_str());
        asset.SetScript(EngineString(document.text.data(), document.text.size()));
        writer.AddValue(documentLocal++, TextAsset::kClassID, "TextAsset", asset);
    }
    // The clips decode their wave files whole when loaded, from the slice of
    // the resource file (relative to the data folder, the player's current
    // folder) that holds them.
    int64_t clipLocal = kFirstClipLocal;
    for (const SoundClip& sound : content.clips)
    {
        AudioClip clip(kMemBaseObject, kCreateObjectFromNonMainThread);
        clip.SetName(sound.name.c_str());
        clip.m_LoadType = AudioClip::kDecompressOnLoad;
        clip.m_Channels = sound.facts.channels;
        clip.m_Frequency = sound.facts.rate;
        clip.m_BitsPerSample = sound.facts.bitsPerSample;
        clip.m_Length = float(double(sound.facts.frames) / double(sound.facts.rate));
        clip.m_PreloadAudioData = true;
        clip.m_Resource.m_Source = kSoundResourceFile;
        clip.m_Resource.m_Offset = sound.offset;
        clip.m_Resource.m_Size = sound.wave.size();
        writer.AddValue(clipLocal++, AudioClip::kClassID, "AudioClip", clip);
    }
    return Write(writer, folder, kGlobalAssetsFileName, error);
}

// The clips' wave files one after the other, each at its offset.
bool WriteSoundResource(const std::string& folder, const GameContent& content, std::string& error)
{
    std::string bytes;
    for (const SoundClip& clip : content.clips)
    {
        bytes.resize(size_t(clip.offset), '\0');
        bytes += clip.wave;
    }
    const std::string path = folder + "/" + kSoundResourceFile;
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written)
        error = "cannot write " + path + ": " + std::strerror(errno);
    return written;
}

// A cube of edge 1 around the origin: four vertices and two triangles per
// face, so each face has its own normal; front faces wind clockwise seen from
// outside.
void BuildCube(Mesh& mesh)
{
    struct Face
    {
        Vector3f normal, u, v; // u x v = -normal
    };
    const Face faces[] = {
        {Vector3f(0, 0, -1), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 1), Vector3f(-1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(-1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
        {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)},
    };
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> triangles;
    for (const Face& face : faces)
    {
        const uint32_t first = uint32_t(positions.size());
        const Vector3f centre = face.normal * 0.5f, u = face.u * 0.5f, v = face.v * 0.5f;
        for (const Vector3f& corner : {centre - u - v, centre - u + v, centre + u + v, centre + u - v})
        {
            positions.push_back(corner);
            normals.push_back(face.normal);
        }
        for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
            triangles.push_back(first + corner);
    }
    mesh.SetName("Cube");
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    mesh.RecalculateBounds();
}

// A closed convex mesh of its triangles as they come, each turned so that its
// front winds clockwise seen from outside (`inside` is a point within it),
// with one normal per vertex.
void SetClosedMesh(Mesh& mesh, const char* name, const std::vector<Vector3f>& positions,
                   const std::vector<Vector3f>& normals, std::vector<uint32_t> triangles,
                   const Vector3f& inside = Vector3f(0, 0, 0))
{
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const Vector3f& a = positions[triangles[i]];
        const Vector3f& b = positions[triangles[i + 1]];
        const Vector3f& c = positions[triangles[i + 2]];
        if (Dot(Cross(b - a, c - a), (a + b + c) / 3.0f - inside) < 0.0f)
            std::swap(triangles[i + 1], triangles[i + 2]);
    }
    mesh.SetName(name);
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    mesh.RecalculateBounds();
}

// A point light's volume: the icosahedron split `subdivisions` times, its
// corners pushed out onto one sphere whose radius puts the nearest face at
// distance 1, so the mesh holds the whole unit sphere the light's range
// scales.
void BuildLightSphere(Mesh& mesh, const char* name, int subdivisions)
{
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<std::array<double, 3>> corners = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                                  {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                                  {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    auto normalize = [](std::array<double, 3> p)
    {
        const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        return std::array<double, 3>{p[0] / length, p[1] / length, p[2] / length};
    };
    for (auto& corner : corners)
        corner = normalize(corner);
    std::vector<uint32_t> triangles = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                       4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                       6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int level = 0; level < subdivisions; ++level)
    {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b)
        {
            const auto key = std::minmax(a, b);
            auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            corners.push_back(normalize({corners[a][0] + corners[b][0], corners[a][1] + corners[b][1],
                                         corners[a][2] + corners[b][2]}));
            const uint32_t index = uint32_t(corners.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<uint32_t> finer;
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        triangles.swap(finer);
    }
    // The nearest face plane of the unit-radius mesh sets the radius.
    double nearest = 1.0;
    for (size_t i = 0; i < triangles.size(); i += 3)
    {
        const auto &a = corners[triangles[i]], &b = corners[triangles[i + 1]], &c = corners[triangles[i + 2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                     v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        nearest = std::min(nearest, std::fabs(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]) / length);
    }
    // A hair over, so that float rounding never leaves a face inside.
    const double radius = 1.0 / nearest * (1.0 + 1e-5);
    std::vector<Vector3f> positions, normals;
    for (const auto& corner : corners)
    {
        normals.emplace_back(float(corner[0]), float(corner[1]), float(corner[2]));
        positions.emplace_back(float(corner[0] * radius), float(corner[1] * radius),
                               float(corner[2] * radius));
    }
    SetClosedMesh(mesh, name, positions, normals, std::move(triangles));
}

// A spot light's volume: the apex at the origin, the light looking along +Z,
// the square base at z = 1 with corners (+-1, +-1); the light's transform
// scales x and y by range / cotangent and z by the range, so the base holds
// the cone's circle at the range. Each face has its own corners and normal.
void BuildLightPyramid(Mesh& mesh)
{
    const Vector3f apex(0, 0, 0), inside(0, 0, 0.5f);
    const Vector3f base[4] = {Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> triangles;
    for (int side = 0; side < 4; ++side)
    {
        const Vector3f& b = base[side];
        const Vector3f& c = base[(side + 1) % 4];
        Vector3f normal = Normalize(Cross(b - apex, c - apex));
        if (Dot(normal, (apex + b + c) / 3.0f - inside) < 0.0f)
            normal = -normal;
        const uint32_t first = uint32_t(positions.size());
        for (const Vector3f& corner : {apex, b, c})
        {
            positions.push_back(corner);
            normals.push_back(normal);
        }
        triangles.insert(triangles.end(), {first, first + 1, first + 2});
    }
    const uint32_t first = uint32_t(positions.size());
    for (const Vector3f& corner : base)
    {
        positions.push_back(corner);
        normals.push_back(Vector3f(0, 0, 1));
    }
    triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    SetClosedMesh(mesh, "pyramid", positions, normals, std::move(triangles), inside);
}

// The first scene's assets: the preload list (the cube's mesh and material),
// the mesh and the material of the unlit shader.
bool WriteSharedAssets(const std::string& folder, std::string& error)
{
    LocalIdentifierReferences references;
    WrittenObjects objects;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    FileIdentifier globalAssets;
    globalAssets.pathName = kGlobalAssetsFileName;
    writer.AddExternal(globalAssets);

    PreloadData preload(kMemBaseObject, kCreateObjectFromNonMainThread);
    preload.m_Assets.push_back(PPtr<Object>(Reference(0, kCubeMeshLocal)));
    preload.m_Assets.push_back(PPtr<Object>(Reference(0, kCubeMaterialLocal)));
    preload.m_Assets.push_back(PPtr<Object>(Reference(0, kSkyMaterialLocal)));

    BuildCube(objects.Make<Mesh>(Reference(0, kCubeMeshLocal)));
    Material& material = objects.Make<Material>(Reference(0, kCubeMaterialLocal));
    material.SetName("Cube");
    material.SetShader(&objects.Make<Shader>(Reference(1, kUnlitShaderLocal)));
    material.GetSavedProperties().GetColorRef(FastPropertyName("_Color").index) = kSampleCubeColor.ToFloat();
    Material& sky = objects.Make<Material>(Reference(0, kSkyMaterialLocal));
    sky.SetName("Sky");
    sky.SetShader(&objects.Make<Shader>(Reference(1, kSkyShaderLocal)));
    sky.GetSavedProperties().GetColorRef(FastPropertyName("_SkyColor").index) = kSampleSkyColor.ToFloat();
    sky.GetSavedProperties().GetColorRef(FastPropertyName("_GroundColor").index) =
        kSampleGroundColor.ToFloat();
    writer.AddValue(kPreloadDataLocal, PreloadData::kClassID, "PreloadData", preload);
    objects.AddTo(writer);
    return Write(writer, folder, kSharedAssetsFileName, error);
}

// The first scene: "Main Camera" (tagged MainCamera) clearing to the
// skybox of the scene's render settings, looking along +Z at "Cube" 2.5
// units ahead, turned so that three of its faces show.
bool WriteCubeLevel(const std::string& folder, std::string& error)
{
    LocalIdentifierReferences references;
    WrittenObjects objects;

    GameObject& cameraObject = objects.MakeGameObject(1, "Main Camera", kMainCameraTag);
    Transform& cameraTransform = objects.AddComponent<Transform>(cameraObject, 2);
    cameraTransform.SetLocalPositionNoNotify(kSampleCameraPosition);
    Camera& camera = objects.AddComponent<Camera>(cameraObject, 3);
    camera.Reset();
    camera.SetClearFlags(Camera::kClearSkybox);
    camera.SetBackgroundColor(kSampleClearColor.ToFloat());

    GameObject& cube = objects.MakeGameObject(4, "Cube", 0);
    Transform& cubeTransform = objects.AddComponent<Transform>(cube, 5);
    cubeTransform.SetLocalPositionNoNotify(Vector3f(0, 0, 0));
    cubeTransform.CopyLocalRotationAndScaleNoNotify(EulerToQuaternion(kSampleCubeRotation),
                                                    Vector3f(1, 1, 1));
    objects.AddComponent<MeshFilter>(cube, 6).SetSharedMeshID(Reference(1, kCubeMeshLocal));
    MeshRenderer& renderer = objects.AddComponent<MeshRenderer>(cube, 7);
    renderer.SetMaterialCount(1);
    renderer.SetMaterialAt(Reference(1, kCubeMaterialLocal), 0);

    RenderSettings& settings = objects.Make<RenderSettings>(Reference(0, 8));
    settings.Reset();
    settings.m_SkyboxMaterial = PPtr<Material>(Reference(1, kSkyMaterialLocal));

    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    FileIdentifier shared;
    shared.pathName = kSharedAssetsFileName;
    writer.AddExternal(shared);
    objects.AddTo(writer);
    return Write(writer, folder, "level0", error);
}

// The spot cookie of lights without one of their own: white, its alpha
// falling from 1 at the centre to 0 at the edge along (1 - r)^2.
void BuildSoftCookie(Texture2D& texture)
{
    texture.SetName("Soft.psd");
    texture.InitTexture(kSoftCookieSize, kSoftCookieSize, kTexFormatRGBA32, 0, 1, -1, 0);
    std::vector<ColorRGBA> pixels(size_t(kSoftCookieSize) * kSoftCookieSize);
    const float half = float(kSoftCookieSize) / 2.0f;
    for (int y = 0; y < kSoftCookieSize; ++y)
        for (int x = 0; x < kSoftCookieSize; ++x)
        {
            const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float falloff = r < 1.0f ? (1.0f - r) * (1.0f - r) : 0.0f;
            pixels[size_t(y) * kSoftCookieSize + size_t(x)] =
                ColorRGBA(255, 255, 255, uint8_t(falloff * 255.0f + 0.5f));
        }
    texture.SetPixels32(0, pixels.data(), int(pixels.size()));
}

// The built-in dynamic font: an installed font file embedded whole, its own
// atlas texture and material; its metrics come from the file when it loads.
bool BuildBuiltinFont(WrittenObjects& written, std::string& error)
{
    std::FILE* file = std::fopen(kArialFontFile, "rb");
    std::vector<char> bytes;
    if (file != nullptr)
    {
        char buffer[65536];
        for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), file)) != 0;)
            bytes.insert(bytes.end(), buffer, buffer + read);
        std::fclose(file);
    }
    if (bytes.empty())
    {
        error = std::string("cannot read the built-in font's file ") + kArialFontFile;
        return false;
    }
    Material& material = written.Make<Material>(Reference(0, kArialMaterialLocal));
    material.SetName("Font Material");
    Texture2D& texture = written.Make<Texture2D>(Reference(0, kArialTextureLocal));
    texture.SetName("Font Texture");
    texture.InitTexture(256, 256, kTexFormatAlpha8, 0, 1, -1, 0);
    auto& font = written.Make<TextRenderingPrivate::Font>(Reference(0, kArialFontLocal));
    font.Reset();
    font.SetName("Arial");
    font.m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
    font.m_FontSize = 16;
    font.m_FontNames.emplace_back("Arial");
    font.m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
    font.m_DefaultMaterial = &material;
    font.m_Texture = &texture;
    return true;
}

// The built-in resources: the error, clear and default sprite shaders, each
// with its compiled programs, the default sprite material, the spot cookie
// and the deferred paths' volume meshes.
bool WriteDefaultResources(const std::string& folder, std::string& error)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    struct BuiltinShader
    {
        int64_t localIdentifier;
        const char* name;
        const char* text;
        const char* program;
        ProgramInputs inputs;
    };
    const BuiltinShader shaders[] = {
        {kErrorShaderLocal, "Internal-ErrorShader.shader", kErrorShaderSource, kErrorShaderProgram,
         kPositionOnly},
        {kClearShaderLocal, "Internal-Clear.shader", kClearShaderSource, kClearShaderProgram, kVertexColor},
        {kSpritesShaderLocal, "Sprites-Default.shader", kSpritesShaderSource, kSpritesShaderProgram,
         kSpriteInputs},
        {kGUITextureShaderLocal, "Internal-GUITextureClip.shader", kGUITextureShaderSource,
         kGUITextureShaderProgram, kGUIInputs},
        {kGUITextShaderLocal, "Internal-GUITextureClipText.shader", kGUITextShaderSource,
         kGUITextShaderProgram, kGUIInputs},
        {kPlainGUITextureShaderLocal, "Internal-GUITexture.shader", kPlainGUITextureShaderSource,
         kPlainGUITextureShaderProgram, kSpriteInputs},
    };
    for (const BuiltinShader& builtin : shaders)
    {
        StoredShader stored;
        stored.name = builtin.name;
        stored.script = builtin.text;
        if (!CompilePrograms({{kGpuProgramTypeGLES3, builtin.program}}, builtin.inputs, stored))
        {
            error = std::string("cannot compress the programs of ") + builtin.name;
            return false;
        }
        writer.AddValue(builtin.localIdentifier, Shader::kClassID, "Shader", stored);
    }
    // The sprite renderer's default material, over the sprite shader.
    // The shader is already in the file: its stand-in only lends the material
    // its reference and is not written.
    LocalIdentifierReferences references;
    WrittenObjects written, referenced;
    Material& sprites = written.Make<Material>(Reference(0, kSpritesMaterialLocal));
    sprites.SetName("Sprites-Default");
    sprites.SetShader(&referenced.Make<Shader>(Reference(0, kSpritesShaderLocal)));
    BuildSoftCookie(written.Make<Texture2D>(Reference(0, kSoftCookieLocal)));
    BuildCube(written.Make<Mesh>(Reference(0, kCubeVolumeLocal)));
    BuildLightSphere(written.Make<Mesh>(Reference(0, kIcosphereLocal)), "icosphere", 2);
    BuildLightSphere(written.Make<Mesh>(Reference(0, kIcosahedronLocal)), "icosahedron", 0);
    BuildLightPyramid(written.Make<Mesh>(Reference(0, kPyramidLocal)));
    if (!BuildBuiltinFont(written, error))
        return false;
    written.AddTo(writer);
    return Write(writer, folder, "tavro default resources", error);
}
} // namespace

std::vector<std::string> SampleAtlasStems()
{
    return AtlasStems();
}

std::string SampleAtlasPath(const std::string& stem, const char* extension)
{
    return std::string(TAVRO_GAME_ART_DIR) + "/" + stem + extension;
}

std::vector<std::string> SampleFontStems()
{
    return FontStems();
}

std::string SampleFontPath(const std::string& stem, const char* extension)
{
    return std::string(TAVRO_GAME_FONT_DIR) + "/" + stem + extension;
}

SampleDataSources DefaultSampleDataSources()
{
    return SampleDataSources{TAVRO_GAME_CONTENT_DIR, TAVRO_GAME_SOUND_DIR};
}

SampleLevels CubeFixtureLevels()
{
    return SampleLevels{{kFirstScenePath},
                        [](const std::string& folder, SampleAssetIndex&, std::string& error)
                        { return WriteCubeLevel(folder, error); }};
}

bool BuildSampleData(const std::string& dataFolder, std::string& error)
{
    return BuildSampleData(dataFolder, DefaultSampleDataSources(), CubeFixtureLevels(), error);
}

bool BuildSampleData(const std::string& dataFolder, const SampleDataSources& sources,
                     const SampleLevels& levels, std::string& error)
{
    GameContentSources from{sources.contentFolder, sources.soundFolder, {}};
    for (const std::string& stem : AtlasStems())
        from.atlasDescriptions.push_back(SampleAtlasPath(stem, ".txt"));
    GameContent content;
    if (!ReadGameContent(from, content, error))
        return false;
    // The folder is written whole beside its place and then moved there, so
    // that a failure leaves the previous folder (or none) and never a part.
    namespace fs = std::filesystem;
    std::error_code failure;
    const fs::path target = dataFolder;
    const fs::path building = target.string() + ".building";
    const fs::path previous = target.string() + ".previous";
    fs::remove_all(building, failure);
    // The folder's parent is made when it is missing, as a fresh build
    // folder's is.
    if (target.has_parent_path() && !fs::is_directory(target.parent_path(), failure))
    {
        fs::create_directories(target.parent_path(), failure);
        if (failure)
        {
            error = "cannot make " + target.parent_path().string() + ": " + failure.message();
            return false;
        }
    }
    if (!fs::create_directory(building, failure))
    {
        error = "cannot make " + building.string() + ": " + failure.message();
        return false;
    }
    const std::string folder = building.string();
    SampleAssetIndex assets;
    int64_t clipLocal = kFirstClipLocal;
    for (const SoundClip& clip : content.clips)
        assets.clipLocals[clip.name] = clipLocal++;
    // The levels first: the global managers' resources list their prefabs.
    const bool written =
        levels.write(folder, assets, error) && WriteGlobalManagers(folder, content, levels, assets, error) &&
        WriteGlobalAssets(folder, content, error) && WriteSoundResource(folder, content, error) &&
        WriteSharedAssets(folder, error) && WriteDefaultResources(folder, error);
    if (!written)
    {
        fs::remove_all(building, failure);
        return false;
    }
    fs::remove_all(previous, failure);
    const bool hadFolder = fs::exists(target, failure);
    if (hadFolder)
    {
        fs::rename(target, previous, failure);
        if (failure)
        {
            error = "cannot move " + target.string() + " aside: " + failure.message();
            fs::remove_all(building, failure);
            return false;
        }
    }
    fs::rename(building, target, failure);
    if (failure)
    {
        error = "cannot move " + building.string() + " to " + target.string() + ": " + failure.message();
        if (hadFolder)
            fs::rename(previous, target, failure);
        return false;
    }
    fs::remove_all(previous, failure);
    return true;
}

const char* const* GetSampleDataFileNames(int& count)
{
    count = int(sizeof(kFileNames) / sizeof(kFileNames[0]));
    return kFileNames;
}
