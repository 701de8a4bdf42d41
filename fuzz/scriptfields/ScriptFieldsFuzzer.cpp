// Reads the script fields of the fixture level's behaviours from damaged
// bytes. An input whose first byte is 0 is the whole file; any other input is
// a list of 3-byte edits (offset, value) XORed into the fixture level, which
// the first byte picks: 1 plain, 2 with type trees (the tolerant reader),
// 3 big-endian (the byte-swapped reader); an input of 4 bytes or fewer also
// cuts the level short. Every loaded object is deleted before the next input.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/scripting/serialization/FixtureLevel.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
// Takes each message and drops it, reporting nothing back but 0.
int Quiet(int, const char*, va_list)
{
    return 0;
}
void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

// Filled once by Start and only read afterwards: an input edits its own copy of a level, so no
// damage carries over to the next one.
struct Fixture
{
    std::string folder;
    // Indexed 0 plain, 1 with type trees, 2 big-endian.
    std::vector<uint8_t> levels[3];
    // The instance IDs present when start-up ended; an ID outside this set belongs to the current
    // input.
    std::set<int32_t> baseline;
};

// Opening with "wb" truncates the file, so a short level keeps no tail of a longer one before it.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // An empty vector may have a null data pointer, so fwrite is skipped and an empty level counts
    // as written.
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the test so that it also happens after a short write; it flushes
    // buffered bytes and can itself fail.
    return std::fclose(file) == 0 && written;
}

// Returns null when a step fails; the caller keeps that result, so later inputs then return at
// once without another try.
Fixture* Start()
{
    SetConsoleOutputHook(&Quiet);
    SetLogMessageCallback(&QuietReport);
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(),   SceneStartUp(),
                                                     ScriptingStartUp(),     ScriptingBindingsStartUp(),
                                                     SceneBindingsStartUp(), ManagedRuntimeStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
        return nullptr;

    auto* fixture = new Fixture;
    fixture->folder = (std::filesystem::temp_directory_path() / "tavro_scriptfields_fuzz").string();
    std::filesystem::create_directories(fixture->folder);
    CreatePathNamePersistentManager();
    std::string managers = fixture->folder + "/globalgamemanagers";
    GetPersistentManager().SetPathRemap("globalgamemanagers", managers.c_str());
    // The script manager goes through a file and is loaded back by path and local ID, so the ID
    // written here must equal the one looked up below.
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    {
        PravikManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
        manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
        manager.GetAssemblyNames().push_back(EngineString("Tests.dll"));
        writer.AddValue(kManagerPravikManager + 1, PravikManager::kClassID, "PravikManager", manager);
    }
    if (!writer.WriteToFile(managers.c_str()))
        return nullptr;
    SetManagerPtrInTable(kManagerPravikManager,
                         InstanceIDToObject(GetPersistentManager().InstanceIDForPathAndLocalID(
                             "globalgamemanagers", kManagerPravikManager + 1)));

    // Both tables share the index of Fixture::levels, and their order is what the first input byte
    // selects.
    const bool kTrees[3] = {false, true, false};
    const bool kBigEndian[3] = {false, false, true};
    for (int i = 0; i < 3; ++i)
    {
        SerializedFileWriter::Settings settings;
        settings.typeTrees = kTrees[i];
        settings.bigEndian = kBigEndian[i];
        if (!FixtureLevel::Write(settings, fixture->levels[i]))
            return nullptr;
    }
    GetPersistentManager().SetPathRemap("level", (fixture->folder + "/level").c_str());
    // Taken last, so the script manager loaded above counts as baseline and outlives the inputs.
    for (const auto& entry : *GetInstanceIDMap())
        fixture->baseline.insert(entry.first);
    return fixture;
}

void DeleteWhatTheInputLeft(const Fixture& fixture)
{
    // Runs before the walk, so objects it adds to the map are collected too.
    GetPersistentManager().IntegrateAllThreadedObjects();
    // Gathered first and deleted afterwards, so that no deletion can change the map while it is
    // being iterated.
    std::vector<Object*> left;
    for (const auto& entry : *GetInstanceIDMap())
        if (fixture.baseline.count(entry.first) == 0)
            left.push_back(entry.second);
    for (Object* object : left)
        DeleteObjectLocked(object);
    // The next input loads different bytes under this same path.
    GetPersistentManager().ForgetInstanceIDsOfPath("level");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture* const fixture = Start();
    if (fixture == nullptr || size == 0)
        return 0;

    std::vector<uint8_t> level;
    if (data[0] == 0)
    {
        level.assign(data + 1, data + size);
    }
    else
    {
        // Byte 1 gives index 0, 2 gives 1, 3 gives 2, and 4 wraps to 0; zero was handled above, so
        // the subtraction cannot go negative.
        level = fixture->levels[(data[0] - 1) % 3];
        // One or two bytes left over at the end make no edit: 7 bytes hold two edits, and so do 8.
        for (size_t at = 1; at + 3 <= size; at += 3)
        {
            // The offset is little-endian, so 0x34 0x12 means 4660 before the modulo; bytes of a
            // level past the first 65536 cannot be reached.
            size_t offset = (size_t(data[at]) | size_t(data[at + 1]) << 8) % level.size();
            level[offset] ^= data[at + 2];
        }
        // Cuts after the edit, while the modulo above still sees the full length. The low offset
        // byte doubles as the fraction kept: 128 keeps half, 0 leaves an empty file, and 255 still
        // drops the end. A single-byte input loads the level unchanged.
        if (size <= 4 && size > 1)
            level.resize(level.size() * data[1] / 256);
    }
    if (!WriteBytes(fixture->folder + "/level", level))
        return 0;

    LoadProgress progress;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    GetPersistentManager().LoadFileCompletelyThreaded("level", nullptr, &ids, -1,
                                                      kLoadFilePreallocateAndNonPersistent, progress);
    // Runs whatever the load's outcome, since a load that fails midway may already have made
    // objects.
    DeleteWhatTheInputLeft(*fixture);
    return 0;
}
