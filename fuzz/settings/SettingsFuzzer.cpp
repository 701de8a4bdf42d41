// Feeds arbitrary bytes as the stored data of one settings record, the time
// manager's and the input manager's among them: the first byte picks the record and whether it is
// stored under its own layout (the native reader) or under a changed one (the
// tolerant reader); the rest are the object's bytes. The record is then repaired, woken, queried and written
// back as start-up and the engine would.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/serializedfile/SerializedObjectTarget.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"
#include "tools/serializedfile/StoredBytesReader.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

void Exercise(BuildSettings& settings)
{
    settings.OnLoaded(kAwakeFromLoadFromFile);
    settings.FindSceneIndex("Main");
    settings.GetLevelFileName(int32_t(settings.scenes.size()) - 1);
    settings.GetRuntimeClassHash(4);
    settings.GetScriptHash(Hash128());
}

void Exercise(PlayerSettings& settings)
{
    settings.OnLoaded(1);
    for (int32_t orientation = 0; orientation < 4; ++orientation)
        settings.GetAutoRotationAllowed(orientation);
    settings.GetDesiredColorSpace();
}

void Exercise(QualitySettings& settings)
{
    settings.OnLoaded(kAwakeFromLoadFromFile);
    settings.SetShadowDistance(settings.GetCurrent().shadowDistance);
}

void Exercise(ResourceManager& manager)
{
    if (!manager.m_Container.empty())
        manager.GetPathRange(manager.m_Container.begin()->first);
    if (!manager.m_DependentAssets.empty())
        manager.PreloadDependencies(manager.m_DependentAssets.front().m_Object.GetInstanceID());
}

// The stored axes evaluated and queried as a frame and its scripts would.
void Exercise(InputManager& input)
{
    input.SetKeyState(KeyNameToCode("right"), true);
    input.SetJoystickAxis(1, 0, 0.5f);
    input.UpdateInputAxes();
    input.GetAxis("Horizontal");
    input.GetAxisRaw("Vertical");
    input.GetButtonDown("Fire1");
    input.InputEndOfFrame();
}

// A frame advances game time by at most the scale (100) times the first
// frame's 0.02 s or the real time since the last frame, and no fixed step is
// shorter than 0.0001 s, so a run's frames take a few ten thousand steps at
// most; a loaded record that lets one run past this bound (a NaN step never
// lets the loop end) is a fault.
constexpr int kMostFixedStepsPerFrame = 1 << 24;

void Exercise(TimeManager& time)
{
    time.OnLoaded(kAwakeFromLoadFromFile);
    time.ResetTime(true);
    for (int frame = 0; frame < 3; ++frame)
    {
        time.Update();
        int steps = 0;
        while (time.StepFixedTime())
            if (++steps > kMostFixedStepsPerFrame)
                abort();
    }
}

// The record's own layout, or the changed one; built once.
template <class Record> const TypeTree& LayoutOf(bool changedLayout)
{
    static TypeTree* trees[2] = {};
    TypeTree*& tree = trees[changedLayout ? 1 : 0];
    if (tree == nullptr)
    {
        tree = TavroNew<TypeTree>(kMemTypeTree);
        Record layout(kMemBaseObject, kCreateObjectFromNonMainThread);
        PrefixedRecord<Record> prefixed{layout};
        if (changedLayout)
            SerializedFileWriter::BuildValueTypeTree(prefixed, Record::GetClassStringStatic(), *tree);
        else
            SerializedFileWriter::BuildValueTypeTree(layout, Record::GetClassStringStatic(), *tree);
    }
    return *tree;
}

template <class Record> void Feed(bool changedLayout, const uint8_t* data, size_t size)
{
    const TypeTree& tree = LayoutOf<Record>(changedLayout);
    Record record(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The loader drops a record it could not read; one that read is repaired
    // and woken.
    if (!ReadStoredBytesInto(record, tree, data, size, false))
        return;
    record.CheckConsistency();
    Exercise(record);
    dynamic_array<uint8_t> written(kMemSerialization);
    WriteValueBack(record, written);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = []
    {
        SetConsoleOutputHook(&Quiet);
        RegisterAllowedTypeConversions();
        return true;
    }();
    (void)initialized;
    if (size == 0)
        return 0;

    bool changedLayout = (data[0] & 8) != 0;
    switch ((data[0] & 7) % 6)
    {
    case 0:
        Feed<BuildSettings>(changedLayout, data + 1, size - 1);
        break;
    case 1:
        Feed<PlayerSettings>(changedLayout, data + 1, size - 1);
        break;
    case 2:
        Feed<QualitySettings>(changedLayout, data + 1, size - 1);
        break;
    case 3:
        Feed<ResourceManager>(changedLayout, data + 1, size - 1);
        break;
    case 4:
        Feed<InputManager>(changedLayout, data + 1, size - 1);
        break;
    default:
        Feed<TimeManager>(changedLayout, data + 1, size - 1);
        break;
    }
    return 0;
}
