#include "tests/settings/support/SettingsTestSupport.h"

#include <cstdio>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/settings/InputManager.h"
#include "tools/serializedfile/MemorySerializedFile.h"

IMPLEMENT_STAND_IN_CLASS(TextureStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TextureStandIn)
IMPLEMENT_STAND_IN_CLASS(MaterialStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MaterialStandIn)
IMPLEMENT_STAND_IN_CLASS(ShaderStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ShaderStandIn)
IMPLEMENT_STAND_IN_CLASS(FontStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(FontStandIn)

std::vector<int32_t>& LoadedAssets()
{
    // One list serves the whole process and nothing here empties it, so a test that checks loads
    // has to clear it first or count from its present size.
    static std::vector<int32_t> loaded;
    return loaded;
}

// The initialiser runs before the body, so it still sees the modules in use before this object
// installs itself.
RecordingGraphicsModules::RecordingGraphicsModules() : m_Previous(&GetGraphicsModules())
{
    SetGraphicsModules(this);
}

RecordingGraphicsModules::~RecordingGraphicsModules()
{
    SetGraphicsModules(m_Previous);
}

void RecordingGraphicsModules::SetAnisotropicFilteringMode(int32_t mode)
{
    calls.push_back("anisotropic " + std::to_string(mode));
}

void RecordingGraphicsModules::SetMasterTextureLimit(int32_t limit)
{
    calls.push_back("texture limit " + std::to_string(limit));
}

void RecordingGraphicsModules::SetLODBias(float bias)
{
    char text[32];
    // %g drops trailing zeros, so 1.5 is noted as "lod bias 1.5" and 2 as "lod bias 2", where
    // std::to_string would add six decimals. The longest float in this form fits the buffer.
    std::snprintf(text, sizeof(text), "lod bias %g", double(bias));
    calls.push_back(text);
}

void RecordingGraphicsModules::SetMaximumLODLevel(int32_t level)
{
    calls.push_back("maximum lod " + std::to_string(level));
}

RecordingPreferences::RecordingPreferences() : m_Previous(&GetSettingsPlatform())
{
    SetSettingsPlatform(this);
}

RecordingPreferences::~RecordingPreferences()
{
    SetSettingsPlatform(m_Previous);
}

int32_t RecordingPreferences::GetPreferenceInt(const char* key, int32_t defaultValue)
{
    // Looking up with find leaves the table unchanged; indexing it would add a 0 for an unknown
    // key and hide the default on the next call.
    auto found = preferences.find(key);
    return found != preferences.end() ? found->second : defaultValue;
}

FixtureReferences::FixtureReferences() : m_Previous(&GetObjectPersistence())
{
    SetObjectPersistence(this);
}

FixtureReferences::~FixtureReferences()
{
    SetObjectPersistence(m_Previous);
}

FileAndPathID FixtureReferences::InstanceIDToLocalReference(int32_t instanceID)
{
    // 30005 becomes file 3, path 5. The way back is exact for path IDs from 0 to 9999; path 10001
    // of file 0 would come back as file 1, path 1.
    return FileAndPathID{instanceID / 10000, instanceID % 10000};
}

int32_t FixtureReferences::LocalReferenceToInstanceID(FileAndPathID reference)
{
    return Ref(reference.fileID, reference.pathID);
}

namespace
{
// Byte 0 is the seed itself, so different seeds give different hashes. Seed 10 gives 10, 17, 24
// and so on up to 115.
Hash128 HashOf(uint8_t seed)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = uint8_t(seed + i * 7);
    return hash;
}

} // namespace

void FillSampleBuildSettings(BuildSettings& settings)
{
    // Two scenes share the file name Battle in different folders, so the bare name alone does not
    // tell them apart.
    settings.scenes = {"Assets/Scenes/Title.scene", "Assets/Scenes/Battle.scene",
                       "Assets/Levels/Battle.scene"};
    settings.preloadedPlugins = {"libgamekit"};
    const bool reserved[6] = {true, false, true, true, false, true};
    for (int i = 0; i < 6; ++i)
        settings.reservedFlags[i] = reserved[i];
    settings.hasSoftShadows = false;
    settings.reservedFlag6 = true;
    settings.isDebugBuild = false;
    settings.hasClusterRendering = true;
    settings.m_Version = "2.6.1f3";
    settings.m_AuthToken = "sample-token";
    settings.runtimeClassHashes.push_back({1, HashOf(10)});
    settings.runtimeClassHashes.push_back({4, HashOf(20)});
    settings.runtimeClassHashes.push_back({129, HashOf(30)});
    Hash128 first = HashOf(1);
    Hash128 second = HashOf(2);
    // The entries are stored in ScriptHashLess order. The keys are swapped before the values are
    // attached, so HashOf(40) belongs to the smaller key whichever that is.
    if (ScriptHashLess(second, first))
        std::swap(first, second);
    settings.scriptHashes.push_back({first, HashOf(40)});
    settings.scriptHashes.push_back({second, HashOf(50)});
    settings.m_GraphicsAPIs = {16, 11, 8};
}

void FillSamplePlayerSettings(PlayerSettings& settings)
{
    // Reset comes first because it would undo the values set below; fields not named here keep
    // their defaults.
    settings.Reset();
    settings.companyName = "Tavro Samples";
    settings.productName = "Dungeon Defence";
    settings.defaultScreenOrientation = 3;
    settings.accelerometerFrequency = 30;
    // Ref(0, 200) is simply 200, which is stored as the reference {0, 200}. The preloaded assets
    // below name the same texture.
    settings.defaultCursor.instanceID = FixtureReferences::Ref(0, kCursorTextureLocalID);
    settings.cursorHotspot = Vector2f(4.0f, 6.0f);
    settings.m_ActiveColorSpace = 1;
    settings.allowedAutorotateToPortraitUpsideDown = false;
    settings.iosAppInBackgroundBehavior = 1;
    settings.xboxSpeechDB = 0xCAFEu;
    settings.wiiUControllerCount = 2;
    settings.m_SupportedAspectRatios.ratio5x4 = false;
    settings.bundleIdentifier = "com.tavro.dungeon";
    settings.bundleVersion = "2.1";
    settings.preloadedAssets.push_back(PPtr<Object>(FixtureReferences::Ref(0, kCursorTextureLocalID)));
    settings.cloudProjectId = "cloud-project";
    settings.cloudEnabled = true;
}

void FillSampleQualitySettings(QualitySettings& settings)
{
    settings.Reset();
    settings.m_CurrentQuality = 2;
    settings.m_StrippedMaximumLODLevel = 1;
    // Changes one level and leaves the others as Reset made them. The index needs Reset to have
    // left at least two levels.
    settings.m_QualitySettings[1].maximumLODLevel = 3;
}

std::vector<uint8_t> WrittenFile(const SerializedFileWriter& writer)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    writer.Write(bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ReadObjectFromFileBytes(const std::vector<uint8_t>& bytes, Object& object, int64_t local, bool* tolerant)
{
    int32_t result = 0;
    // The file is opened on the caller's bytes, which outlive it because it is released before
    // this function returns. If it does not open, tolerant is left unwritten, so a caller should
    // give it a value first.
    SerializedFile* file = OpenSerializedFileFromMemory(bytes.data(), bytes.size(), 0, result);
    if (file == nullptr)
        return false;
    bool clean = file->ReadObject(local, true, 1, nullptr, tolerant, object);
    file->Release();
    return clean;
}

std::vector<uint8_t> WrittenBytes(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer writer;
    writer.SetupWrite(cache);
    // The virtual call writes the object as its own class, not as the Object the parameter names.
    object.VirtualRedirectTransfer(writer);
    // The writing has to be ended before the bytes are copied out, or the copy could miss what the
    // cache still holds.
    writer.EndWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
