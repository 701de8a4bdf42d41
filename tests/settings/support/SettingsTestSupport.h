#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/SerializeTraits.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/GraphicsModules.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/SettingsPlatform.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// The instance IDs of stand-in assets in the order their loads completed.
std::vector<int32_t>& LoadedAssets();

// Stand-ins for the asset classes the settings and resources refer to, which
// this build does not have yet: named assets that note their loads.
#define SETTINGS_TEST_ASSET(Name, ID)                                                                        \
    class Name : public NamedObject                                                                          \
    {                                                                                                        \
        DECLARE_OBJECT_CLASS(Name, NamedObject, ID)                                                          \
        DECLARE_OBJECT_SERIALIZE()                                                                           \
    public:                                                                                                  \
        Name(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}                        \
        void OnLoaded(int mode) override                                                                     \
        {                                                                                                    \
            Super::OnLoaded(mode);                                                                           \
            LoadedAssets().push_back(GetInstanceID());                                                       \
        }                                                                                                    \
    };                                                                                                       \
    template <class TransferFunction> void Name::Transfer(TransferFunction& transfer)                        \
    {                                                                                                        \
        Super::Transfer(transfer);                                                                           \
    }

SETTINGS_TEST_ASSET(TextureStandIn, 28)
SETTINGS_TEST_ASSET(MaterialStandIn, 21)
SETTINGS_TEST_ASSET(ShaderStandIn, 48)
SETTINGS_TEST_ASSET(FontStandIn, 128)

// Adds a stand-in asset of that name under its class's registered name.
template <class T> void AddStandIn(SerializedFileWriter& writer, int64_t local, const char* name)
{
    T asset(kMemBaseObject, kCreateObjectFromNonMainThread);
    asset.SetName(name);
    writer.AddValue(local, T::kClassID, GetObjectRegistry().ClassNameOf(T::kClassID), asset);
}

// Records what the settings hand to the graphics modules and answers their
// questions as a test sets them. Installed while it lives.
class RecordingGraphicsModules : public IGraphicsModules
{
public:
    RecordingGraphicsModules();
    ~RecordingGraphicsModules() override;

    bool GfxDeviceExists() override { return deviceExists; }
    bool SupportsLinearColorSpace() override { return linearColorSpace; }
    void SetAnisotropicFilteringMode(int32_t mode) override;
    void SetMasterTextureLimit(int32_t limit) override;
    bool LODManagerExists() override { return lodManagerExists; }
    void SetLODBias(float bias) override;
    void SetMaximumLODLevel(int32_t level) override;

    bool deviceExists = false;
    bool linearColorSpace = false;
    bool lodManagerExists = true;
    // "anisotropic 2", "texture limit 0", "lod bias 1.5", "maximum lod 2".
    std::vector<std::string> calls;

private:
    IGraphicsModules* m_Previous;
};

// Preferences from a table. Installed while it lives.
class RecordingPreferences : public ISettingsPlatform
{
public:
    RecordingPreferences();
    ~RecordingPreferences() override;

    int32_t GetPreferenceInt(const char* key, int32_t defaultValue) override;

    std::map<std::string, int32_t> preferences;

private:
    ISettingsPlatform* m_Previous;
};

// While it lives, writing an instance ID file * 10000 + path stores the file
// reference {file, path} (and reading turns it back), so a fixture names
// objects by where they are stored.
class FixtureReferences : public IObjectPersistence
{
public:
    FixtureReferences();
    ~FixtureReferences() override;
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override;
    int32_t LocalReferenceToInstanceID(FileAndPathID reference) override;
    // Damaged data may hold any reference: the encoding wraps instead of overflowing.
    static int32_t Ref(int32_t fileID, int64_t pathID)
    {
        return int32_t(uint32_t(fileID) * 10000u + uint32_t(uint64_t(pathID)));
    }

private:
    IObjectPersistence* m_Previous;
};

// Writes a manager through the engine's transfers as the global managers
// file stores it: the object of a slot under local identifier slot + 1.
template <class T> void AddGlobalManager(SerializedFileWriter& writer, int slot, T& manager)
{
    writer.AddValue(slot + 1, T::kClassID, T::GetClassStringStatic(), manager);
}

// The sample records of the global managers file, each with values away from
// its defaults and inside the ranges the consistency checks keep. References
// name objects of the managers file itself ({0, local identifier}).
constexpr int64_t kCursorTextureLocalID = 200;
constexpr int64_t kTitlePrefabLocalID = 201;
constexpr int64_t kPlayerPrefabLocalID = 202;
constexpr int64_t kPlayerScriptLocalID = 203;
void FillSampleBuildSettings(BuildSettings& settings);
void FillSamplePlayerSettings(PlayerSettings& settings);
void FillSampleQualitySettings(QualitySettings& settings);

// The layout tree and the bytes of a value, as the writer stores them.
template <class T>
void BuildRecord(T& value, const char* className, TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    SerializedFileWriter::BuildValueTypeTree(value, className, tree);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer writer(kReadWriteFromSerializedFile);
    writer.SetupWrite(cache);
    value.Transfer(writer);
    writer.EndWriting();
}

// The writer's whole file.
std::vector<uint8_t> WrittenFile(const SerializedFileWriter& writer);

// A file holding one object, written with the type tree of the value given.
template <class T>
std::vector<uint8_t> SingleObjectFile(T& value, int32_t classID, const char* className, int64_t local = 1)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddValue(local, classID, className, value);
    return WrittenFile(writer);
}

// Opens file bytes in memory and reads object local into the engine object,
// through the path the stored tree selects (tolerant, when given, says whether
// that was the tolerant reader). False when the file does not open or the
// data was corrupt.
bool ReadObjectFromFileBytes(const std::vector<uint8_t>& bytes, Object& object, int64_t local = 1,
                             bool* tolerant = nullptr);

// The bytes an object's write transfer produces.
std::vector<uint8_t> WrittenBytes(Object& object);
