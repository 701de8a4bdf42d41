// A managers file holding the bridge's three stored classes, cut and flipped:
// reading it must fail cleanly, never crash.
#include <gtest/gtest.h>

#include <random>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tests/scripting/ScriptingTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
struct Layout
{
    // Printed with a failed check, to tell which layout it came from.
    const char* what;
    bool bigEndian;
    bool typeTrees;
};
const Layout kLayouts[] = {
    {"current", false, true},
    {"big-endian", true, true},
    {"no trees", false, false},
};

// Fills lists that refer to one another by index. Class 0 takes assembly 0 and namespace 1, which
// makes it TavroEngine.EngineStartup in the engine assembly, and both methods name class 0.
// Reordering the name lists would change what these indices mean.
void FillStartupLists(RuntimeInitializeOnLoadManager& manager)
{
    manager.m_AssemblyNames = {EngineString(kEngineAssemblyName), EngineString(kGameAssemblyName)};
    manager.m_NamespaceNames = {EngineString(""), EngineString("TavroEngine")};
    RuntimeInitializeOnLoadManager::ClassInfo info;
    info.m_AssemblyNameIndex = 0;
    info.m_NamespaceIndex = 1;
    info.m_ClassName = "EngineStartup";
    // Has to agree with the two methods added in the loop below.
    info.m_NumOfMethods = 2;
    info.m_IsTavroClass = true;
    manager.m_ClassInfos.push_back(info);
    for (const char* name : {"BeforeScene", "AfterScene"})
    {
        RuntimeInitializeOnLoadManager::ClassMethodInfo method;
        method.m_ClassIndex = 0;
        method.m_MethodName = name;
        manager.m_ClassMethodInfos.push_back(method);
    }
    // The three lists differ in value or length, {0}, {1} and {0, 0}, so the intact test would
    // notice a reader that swapped the last one with another: it checks for a length of 2 and a
    // value of 1.
    manager.m_BeforeTavroMethodExecutionOrders = {0};
    manager.m_AfterTavroMethodExecutionOrders = {1};
    manager.m_BeforeMethodExecutionOrders = {0, 0};
}

dynamic_array<uint8_t> WriteManagersFile(const Layout& layout)
{
    SerializedFileWriter::Settings settings;
    settings.bigEndian = layout.bigEndian;
    settings.typeTrees = layout.typeTrees;
    SerializedFileWriter writer(settings);
    {
        // The manager is gone at the end of this block, while Write runs at the end of the
        // function, so the writer must have taken the value by the time AddValue returns.
        PravikManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
        manager.GetAssemblyNames().push_back(EngineString(kEngineAssemblyName));
        manager.GetAssemblyNames().push_back(EngineString(kGameAssemblyName));
        manager.GetScripts().insert({3});
        // The identifier is the manager's table index plus one; the intact test reads it back by
        // the same sum.
        writer.AddValue(kManagerPravikManager + 1, PravikManager::kClassID, "PravikManager", manager);
    }
    RuntimeInitializeOnLoadManager startup(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillStartupLists(startup);
    writer.AddValue(kManagerRuntimeInitializeOnLoadManager + 1, RuntimeInitializeOnLoadManager::kClassID,
                    "RuntimeInitializeOnLoadManager", startup);
    TextAsset text(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The length is given because the text holds a zero byte: 12 characters of JSON, the zero and
    // "tail" make 17. Measured as a C string it would end after 12.
    text.SetScriptText(EngineString("{\"gold\": 10}\0tail", 17));
    writer.AddValue(30, TextAsset::kClassID, "TextAsset", text);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}

// Scratch objects of the three classes every stored object is read into.
struct Targets
{
    PravikManager pravik{kMemBaseObject, kCreateObjectFromNonMainThread};
    RuntimeInitializeOnLoadManager startup{kMemBaseObject, kCreateObjectFromNonMainThread};
    TextAsset text{kMemBaseObject, kCreateObjectFromNonMainThread};
    // Points at the members of this very object. A copy would still point into its source, so
    // Targets is handed on by reference.
    Object* all[3] = {&pravik, &startup, &text};
};

// Tells whether the file opened, not whether its objects could be read: failed reads are expected
// with damaged bytes and don't change the answer. The bytes stay the caller's, and the file is
// released before the return, so the caller may change or free them afterwards.
bool Exercise(const uint8_t* bytes, uint64_t size, Targets& targets)
{
    int32_t result = 0;
    SerializedFile* file = OpenSerializedFileFromMemory(bytes, size, 0, result);
    if (file == nullptr)
        return false;
    ReadEveryObjectInto(*file, targets.all, 3);
    // Each successful open needs one Release; when opening gives null there is nothing to release.
    file->Release();
    return true;
}

class ManagersFileCorruption : public ::testing::Test
{
protected:
    // The conversions are kept outside the fixture, so they are registered for each test and
    // cleared after it to leave nothing behind for other tests.
    void SetUp() override { RegisterAllowedTypeConversions(); }
    void TearDown() override { ClearConverters(); }
    ReportCapture m_Log; // corrupted files report a great deal
};

TEST_F(ManagersFileCorruption, TheIntactFileReadsEveryClassBack)
{
    for (const Layout& layout : kLayouts)
    {
        dynamic_array<uint8_t> bytes = WriteManagersFile(layout);
        int32_t result = 0;
        SerializedFile* file = OpenSerializedFileFromMemory(bytes.data(), bytes.size(), 0, result);
        ASSERT_NE(file, nullptr) << layout.what;
        // New targets for each layout, so values left over from the one before can't make a failed
        // read look right.
        Targets targets;
        EXPECT_TRUE(file->ReadObject(kManagerPravikManager + 1, true, 0, nullptr, nullptr, targets.pravik));
        EXPECT_TRUE(file->ReadObject(kManagerRuntimeInitializeOnLoadManager + 1, true, 0, nullptr, nullptr,
                                     targets.startup));
        EXPECT_TRUE(file->ReadObject(30, true, 0, nullptr, nullptr, targets.text));
        // The file is released before the values are checked, so the targets must not depend on
        // its memory.
        file->Release();
        ASSERT_EQ(targets.pravik.GetAssemblyNames().size(), 2u) << layout.what;
        EXPECT_EQ(targets.pravik.GetAssemblyNames()[1], kGameAssemblyName);
        EXPECT_EQ(targets.pravik.GetScripts().size(), 1u);
        ASSERT_EQ(targets.startup.m_ClassInfos.size(), 1u) << layout.what;
        EXPECT_EQ(targets.startup.m_ClassInfos[0].m_ClassName, "EngineStartup");
        EXPECT_TRUE(targets.startup.m_ClassInfos[0].m_IsTavroClass);
        ASSERT_EQ(targets.startup.m_ClassMethodInfos.size(), 2u);
        EXPECT_EQ(targets.startup.m_ClassMethodInfos[1].m_MethodName, "AfterScene");
        EXPECT_EQ(targets.startup.m_BeforeMethodExecutionOrders.size(), 2u);
        EXPECT_EQ(targets.startup.m_AfterTavroMethodExecutionOrders[0], 1);
        // Comparing all 17 bytes shows that the text is read by its stored length and doesn't end
        // at the zero.
        EXPECT_EQ(targets.text.GetScript(), EngineString("{\"gold\": 10}\0tail", 17)) << layout.what;
    }
    // Reading intact files must not raise a single report in any layout.
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(ManagersFileCorruption, EveryTruncationFailsCleanly)
{
    // One set of targets serves all the truncated files, so each read also has to cope with
    // whatever an earlier, broken one left in the objects.
    Targets targets;
    auto open = [&](const uint8_t* bytes, uint64_t size) { return Exercise(bytes, size, targets); };
    for (const Layout& layout : kLayouts)
        OpenEveryTruncation(WriteManagersFile(layout), open, layout.what);
}

TEST_F(ManagersFileCorruption, SeededBitFlipsNeverCrash)
{
    // The one generator runs on through the layouts, so each gets flips of its own; reordering
    // kLayouts changes which flips a layout gets.
    std::mt19937 random(20261216);
    Targets targets;
    auto open = [&](const uint8_t* bytes, uint64_t size) { return Exercise(bytes, size, targets); };
    int opened = 0;
    for (const Layout& layout : kLayouts)
        opened += OpenBitFlippedCopies(WriteManagersFile(layout), open, random, 600);
    // Most flips land in object data or names, and the file still opens.
    EXPECT_GT(opened, 0);
}

} // namespace
