#include "tools/databuilder/SampleDataBuilder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/object/PersistenceHooks.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/persistence/archive/Compressor.h"
#include "runtime/persistence/persistentmanager/PreloadData.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"
#include "runtime/player/BuildSettings.h"
#include "runtime/player/InputManager.h"
#include "runtime/player/PlayerSettings.h"
#include "runtime/player/QualitySettings.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/player/TimeManager.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/RuntimeInitializeOnLoadManager.h"
#include "runtime/shaders/Shader.h"
#include "tools/serializedfile/SerializedFileWriter.h"
#include "tools/shaderblobs/CompiledProgramWriter.h"

#include "BuiltinShaderSources.h"

namespace
{
const char* const kFileNames[] = {"globalgamemanagers", "globalgamemanagers.assets", "sharedassets0.assets",
                                  "level0", "tavro default resources"};
// Local identifiers of the built-in resources the builder provides.
constexpr int64_t kErrorShaderLocal = 17;
constexpr int64_t kClearShaderLocal = 68;
// Build settings: the one scene, and OpenGL ES 3 before OpenGL ES 2.
constexpr const char* kFirstScenePath = "Assets/Scenes/Main.tavro";
const int32_t kGraphicsAPIs[] = {11, 8};
constexpr uint16_t kMainCameraTag = 5;

// While it lives, the objects of the file being written are named by their
// local identifiers: an instance ID is written as {0, the same number}.
class LocalIdentifierReferences : public PersistenceHooks
{
public:
    LocalIdentifierReferences() : m_Previous(&GetPersistenceHooks()) { SetPersistenceHooks(this); }
    ~LocalIdentifierReferences() override { SetPersistenceHooks(m_Previous); }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        return FileAndPathID{0, instanceID};
    }

private:
    PersistenceHooks* m_Previous;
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

bool WriteGlobalManagers(const std::string& folder, std::string& error)
{
    constexpr ObjectCreationMode kMode = kCreateObjectFromNonMainThread;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};

    PlayerSettings player(kMemBaseObject, kMode);
    player.Reset();
    player.companyName = "Tavro Samples";
    player.productName = "Tavro Sample";
    AddManager(writer, kManagerPlayerSettings, player);
    InputManager input(kMemBaseObject, kMode);
    AddManager(writer, kManagerInputManager, input);
    TagManager tags(kMemBaseObject, kMode);
    AddManager(writer, kManagerTagManager, tags);
    GraphicsSettings graphics(kMemBaseObject, kMode);
    AddManager(writer, kManagerGraphicsSettings, graphics);
    TimeManager time(kMemBaseObject, kMode);
    time.Reset();
    AddManager(writer, kManagerTimeManager, time);
    DelayedCallManager delayed(kMemBaseObject, kMode);
    AddManager(writer, kManagerDelayedCallManager, delayed);
    BuildSettings build(kMemBaseObject, kMode);
    build.scenes.push_back(kFirstScenePath);
    build.m_Version = GetTavroVersionString();
    build.isDebugBuild = false;
    for (int32_t api : kGraphicsAPIs)
        build.m_GraphicsAPIs.push_back(api);
    AddManager(writer, kManagerBuildSettings, build);
    QualitySettings quality(kMemBaseObject, kMode);
    AddManager(writer, kManagerQualitySettings, quality);
    ResourceManager resources(kMemBaseObject, kMode);
    AddManager(writer, kManagerResourceManager, resources);
    RuntimeInitializeOnLoadManager onLoad(kMemBaseObject, kMode);
    AddManager(writer, kManagerRuntimeInitializeOnLoadManager, onLoad);
    return Write(writer, folder, "globalgamemanagers", error);
}

// An assets file holding only its (empty) preload list.
bool WritePreloadFile(const std::string& folder, const char* name, std::string& error)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    PreloadData preload(kMemBaseObject, kCreateObjectFromNonMainThread);
    writer.AddValue(1, PreloadData::kClassID, "PreloadData", preload);
    return Write(writer, folder, name, error);
}

bool WriteFirstLevel(const std::string& folder, std::string& error)
{
    constexpr int64_t kCameraLocal = 1;
    constexpr int64_t kCameraTransformLocal = 2;
    LocalIdentifierReferences references;
    // Made outside the instance-ID map: they exist only to be written.
    auto* camera =
        static_cast<GameObject*>(ProduceObject<GameObject>(kMemBaseObject, kCreateObjectFromNonMainThread));
    auto* transform =
        static_cast<Transform*>(ProduceObject<Transform>(kMemBaseObject, kCreateObjectFromNonMainThread));
    camera->SetInstanceID(int32_t(kCameraLocal));
    transform->SetInstanceID(int32_t(kCameraTransformLocal));
    camera->SetName("Main Camera");
    // The stored flags only: the objects must not join a live scene.
    camera->SetActive(true);
    camera->GetActiveListNode().RemoveFromList();
    camera->SetTag(kMainCameraTag);
    camera->GetActiveListNode().RemoveFromList();
    camera->AttachComponentNoNotify(transform);
    camera->GetComponentContainerInternal().back().instanceID = int32_t(kCameraTransformLocal);

    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    FileIdentifier shared;
    shared.pathName = "sharedassets0.assets";
    writer.AddExternal(shared);
    writer.AddEngineObject(kCameraLocal, *camera);
    writer.AddEngineObject(kCameraTransformLocal, *transform);
    bool written = Write(writer, folder, "level0", error);
    DestructAndFreeObject(transform);
    DestructAndFreeObject(camera);
    return written;
}
// A shader as the player reads it, with its compiled programs: the class's
// own writer leaves the program blob out.
struct StoredShader
{
    EngineString name;
    EngineString script;
    EngineString pathName;
    uint32_t decompressedSize = 0;
    dynamic_array<uint8_t> blob = dynamic_array<uint8_t>(kMemTempAlloc);
    dynamic_array<PPtr<Shader>> dependencies = dynamic_array<PPtr<Shader>>(kMemTempAlloc);
    bool baked = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(script, "m_Script", 0x4000001);
        transfer.Transfer(pathName, "m_PathName", 1);
        transfer.Transfer(decompressedSize, "decompressedSize");
        transfer.Transfer(blob, "m_SubProgramBlob");
        transfer.Align();
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
};

// OpenGL ES 3 programs; the mesh channels bound to the vertex inputs.
constexpr uint32_t kProgramTypeES3 = 4;
constexpr uint32_t kChannelVertex = 0;
constexpr uint32_t kChannelColor = 2;
constexpr uint32_t kTargetVertex = 0;
constexpr uint32_t kTargetColor = 1;

// The shader's blob: record 0 its vertex program, record 1 its fragment
// program, both from one GLSL text; LZ4-compressed with its size kept.
bool CompileBuiltinPrograms(const char* glsl, bool vertexColor, StoredShader& stored)
{
    CompiledSubProgram program;
    program.programType = kProgramTypeES3;
    program.code = glsl;
    program.bindings.push_back({kChannelVertex, kTargetVertex});
    if (vertexColor)
        program.bindings.push_back({kChannelColor, kTargetColor});
    const std::vector<uint8_t> vertex = WriteCompiledSubProgram(program);
    program.bindings.clear();
    const std::vector<uint8_t> blob = WriteIndexedProgramBlob({vertex, WriteCompiledSubProgram(program)});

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

// The built-in resources: the error shader and the clear shader, each with
// its compiled programs.
bool WriteDefaultResources(const std::string& folder, std::string& error)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    struct BuiltinShader
    {
        int64_t localIdentifier;
        const char* name;
        const char* text;
        const char* program;
        bool vertexColor;
    };
    const BuiltinShader shaders[] = {
        {kErrorShaderLocal, "Internal-ErrorShader.shader", kErrorShaderSource, kErrorShaderProgram, false},
        {kClearShaderLocal, "Internal-Clear.shader", kClearShaderSource, kClearShaderProgram, true},
    };
    for (const BuiltinShader& builtin : shaders)
    {
        StoredShader stored;
        stored.name = builtin.name;
        stored.script = builtin.text;
        if (!CompileBuiltinPrograms(builtin.program, builtin.vertexColor, stored))
        {
            error = std::string("cannot compress the programs of ") + builtin.name;
            return false;
        }
        writer.AddValue(builtin.localIdentifier, Shader::kClassID, "Shader", stored);
    }
    return Write(writer, folder, "tavro default resources", error);
}
} // namespace

bool BuildSampleData(const std::string& dataFolder, std::string& error)
{
    if (mkdir(dataFolder.c_str(), 0755) != 0 && errno != EEXIST)
    {
        error = "cannot make " + dataFolder + ": " + std::strerror(errno);
        return false;
    }
    return WriteGlobalManagers(dataFolder, error) &&
           WritePreloadFile(dataFolder, "globalgamemanagers.assets", error) &&
           WritePreloadFile(dataFolder, "sharedassets0.assets", error) &&
           WriteFirstLevel(dataFolder, error) && WriteDefaultResources(dataFolder, error);
}

const char* const* GetSampleDataFileNames(int& count)
{
    count = int(sizeof(kFileNames) / sizeof(kFileNames[0]));
    return kFileNames;
}
