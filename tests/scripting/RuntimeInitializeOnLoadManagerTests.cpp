// Start-up methods: a managers file read by the persistent manager, and the
// first scene integrated the way the scene load does it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/persistence/persistentmanager/LoadProgress.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "tests/scripting/ScriptingTestSupport.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// A scene object that notes when it is awoken.
class AwakeRecorder : public NamedObject
{
    // WriteLevel stores its objects with this class ID, so the level's entries are created as
    // recorders when they are read.
    DECLARE_OBJECT_CLASS(AwakeRecorder, NamedObject, 21)
    DECLARE_OBJECT_SERIALIZE()
public:
    AwakeRecorder(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    // Writes to the same list as the start-up methods, so one sequence shows the order of calls
    // and awakenings.
    void OnLoaded(int) override { ManagedEvents().push_back(std::string("awake ") + GetName()); }
};

template <class TransferFunction> void AwakeRecorder::Transfer(TransferFunction& transfer)
{
    // The inherited fields hold the name, which is all that the awake event needs.
    Super::Transfer(transfer);
}

IMPLEMENT_STAND_IN_CLASS(AwakeRecorder, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AwakeRecorder)

namespace
{
using Manager = RuntimeInitializeOnLoadManager;

// Builds the start-up lists the way the build writes them.
class StartupLists
{
public:
    StartupLists() : m_Manager(kMemBaseObject, kCreateObjectFromNonMainThread)
    {
        // The order fixes the indexes used below: assembly 0 is the engine and 1 the game;
        // namespace 0 is the empty one, 1 TavroEngine and 2 Startup.
        m_Manager.m_AssemblyNames = {EngineString(kEngineAssemblyName), EngineString(kGameAssemblyName)};
        m_Manager.m_NamespaceNames = {EngineString(""), EngineString("TavroEngine"), EngineString("Startup")};
    }
    // The index of the method in m_ClassMethodInfos.
    int32_t Method(int32_t assembly, int32_t nameSpace, const char* className, const char* methodName)
    {
        // Each call adds one class entry and one method entry that point at each other, even when
        // the class was named before. With one pair already stored, the new class and method both
        // get index 1, and 1 is returned. The result is what goes into the execution order lists.
        Manager::ClassInfo info;
        info.m_AssemblyNameIndex = assembly;
        info.m_NamespaceIndex = nameSpace;
        info.m_ClassName = className;
        info.m_NumOfMethods = 1;
        // Taken before the method is added, so the current size is the index that the method will
        // get.
        info.m_MethodIndex = int32_t(m_Manager.m_ClassMethodInfos.size());
        info.m_IsTavroClass = assembly == 0;
        m_Manager.m_ClassInfos.push_back(info);
        Manager::ClassMethodInfo method;
        // The class entry has been added by now, so its index is the size less one.
        method.m_ClassIndex = int32_t(m_Manager.m_ClassInfos.size() - 1);
        method.m_MethodName = methodName;
        method.m_OrderNumber = 0;
        m_Manager.m_ClassMethodInfos.push_back(method);
        return int32_t(m_Manager.m_ClassMethodInfos.size() - 1);
    }
    int32_t Engine(const char* methodName) { return Method(0, 1, "EngineStartup", methodName); }
    int32_t Game(const char* methodName) { return Method(1, 0, "GameStartup", methodName); }
    Manager& Get() { return m_Manager; }

private:
    Manager m_Manager;
};

class StartupMethods : public ScriptingFileTest
{
protected:
    void SetUp() override
    {
        // The base class sets up the test files first; then "level0" is mapped, so that the
        // persistent manager can find the file by that short name.
        ScriptingFileTest::SetUp();
        MapPath("level0");
    }

    bool WriteLevel(int objects)
    {
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        // Local IDs start at 1 and match the names: ID 2 holds "object 2". LoadLevelOfKind counts
        // the same way, so it can ask for the first few objects of a larger level.
        for (int i = 1; i <= objects; ++i)
        {
            AwakeRecorder recorder(kMemBaseObject, kCreateObjectFromNonMainThread);
            recorder.SetName(("object " + std::to_string(i)).c_str());
            writer.AddValue(i, AwakeRecorder::kClassID, "Material", recorder);
        }
        return writer.WriteToFile(PathOf("level0").c_str());
    }

    // Integrates the level's objects as the scene load does: read, made
    // visible, the before-awake callbacks, awoken, the after-awake callbacks.
    void LoadLevelOfKind(int objects, int32_t loadKind)
    {
        PersistentManager& manager = GetPersistentManager();
        // The persistent manager works with instance IDs, so each pair of path and local ID is
        // translated before the read.
        std::vector<int32_t> ids;
        for (int i = 1; i <= objects; ++i)
            ids.push_back(manager.InstanceIDForPathAndLocalID("level0", i));
        LoadProgress progress;
        manager.LoadObjectsThreaded(ids.data(), int(ids.size()), progress);
        LoadedObjectQueue queue(kMemTempAlloc);
        manager.IntegrateThreadedObjects(ids.data(), int(ids.size()), queue);
        // Registration comes before the first callbacks, so methods that run there can already
        // find the objects, although none has been awoken.
        queue.RegisterAll();
        // The load kind goes to the callbacks unchanged, and they decide from it whether the
        // start-up methods run.
        GlobalCallbacks::Get().sceneLoadedBeforeAwake.Invoke(uint32_t(1), &queue, loadKind);
        queue.AwakeAll(kAwakeFromLoadFromFile);
        GlobalCallbacks::Get().sceneLoadedAfterAwake.Invoke(uint32_t(1), &queue, loadKind);
    }

    // Call this once the lists are complete: they are written to the managers file and loaded from
    // it as a separate manager, so later changes to the argument have no effect on the run.
    void StartWith(StartupLists& lists)
    {
        ASSERT_TRUE(WriteManagers({kEngineAssemblyName, kGameAssemblyName}, &lists.Get()));
        ASSERT_NE(LoadManagers(), nullptr);
        ASSERT_NE(GetManagerPtrFromTable(kManagerRuntimeInitializeOnLoadManager), nullptr);
        ASSERT_TRUE(WriteLevel(3));
        // Drops whatever loading the managers recorded or logged, so the tests see only what the
        // level load causes.
        ManagedEvents().clear();
        m_Log.Clear();
    }
};

TEST_F(StartupMethods, TheFirstSceneRunsEngineThenGameMethodsAroundTheAwakening)
{
    StartupLists lists;
    int32_t engineBefore = lists.Engine("BeforeScene");
    int32_t engineAfter = lists.Engine("AfterScene");
    int32_t gameBefore = lists.Game("BeforeScene");
    int32_t gameAfter = lists.Game("AfterScene");
    // Stored game-first, to show the engine list runs first whatever the order.
    lists.Get().m_BeforeMethodExecutionOrders = {gameBefore};
    lists.Get().m_BeforeTavroMethodExecutionOrders = {engineBefore};
    lists.Get().m_AfterMethodExecutionOrders = {gameAfter};
    lists.Get().m_AfterTavroMethodExecutionOrders = {engineAfter};
    StartWith(lists);

    // Kind 2 runs the start-up methods. The three objects awaken between the two groups, in the
    // order of their IDs.
    LoadLevelOfKind(3, 2);
    EXPECT_EQ(ManagedEvents(),
              (std::vector<std::string>{"engine before", "game before", "awake object 1", "awake object 2",
                                        "awake object 3", "engine after", "game after"}));
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(StartupMethods, AThrowingMethodIsLoggedAndTheNextOnesRun)
{
    StartupLists lists;
    // The throwing method stands first on purpose: both the rest of its own list and the game list
    // after it must still run.
    lists.Get().m_BeforeTavroMethodExecutionOrders = {lists.Engine("Throws"), lists.Engine("BeforeScene")};
    lists.Get().m_BeforeMethodExecutionOrders = {lists.Game("BeforeScene")};
    StartWith(lists);

    LoadLevelOfKind(1, 2);
    // The throwing method notes its event before it throws, so it appears here as well as in the
    // log.
    EXPECT_EQ(ManagedEvents(),
              (std::vector<std::string>{"engine throws", "engine before", "game before", "awake object 1"}));
    std::vector<ReportCapture::Report> reports = m_Log.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].mode, kScriptingExceptionLogMode);
    // The report is tied to no object, hence instance ID 0.
    EXPECT_EQ(reports[0].instanceID, 0);
    EXPECT_EQ(reports[0].file, kScriptingExceptionFile);
    EXPECT_EQ(reports[0].line, -1);
    EXPECT_NE(reports[0].message.find("InvalidOperationException: start-up failed"), std::string::npos);
    EXPECT_NE(reports[0].message.find("[post] at Thrower.Run ()"), std::string::npos);
}

TEST_F(StartupMethods, ScriptLoadsAndOtherKindsRunNothing)
{
    StartupLists lists;
    lists.Get().m_BeforeTavroMethodExecutionOrders = {lists.Engine("BeforeScene")};
    lists.Get().m_AfterMethodExecutionOrders = {lists.Game("AfterScene")};
    StartWith(lists);

    // These kinds awaken the object but must leave both lists alone, one filled for each side of
    // the awakening.
    for (int32_t kind : {0, 1, 3, 5})
    {
        LoadLevelOfKind(1, kind);
        EXPECT_EQ(ManagedEvents(), (std::vector<std::string>{"awake object 1"})) << kind;
        ManagedEvents().clear();
        // The object is removed after each round, so the next one reads it from the file and
        // awakens it afresh.
        DeleteObjectLocked(LoadObject("level0", 1));
    }
    // Kind 4 is accepted too.
    LoadLevelOfKind(1, 4);
    // One entry comes from the engine's before list and one from the game's after list, so both
    // callbacks accept this kind.
    EXPECT_EQ(ManagedEvents(), (std::vector<std::string>{"engine before", "awake object 1", "game after"}));
}

TEST_F(StartupMethods, EntriesThatCannotRunAreSkipped)
{
    StartupLists lists;
    int32_t before = lists.Engine("BeforeScene");
    // The indexes of this entry are in range and only the name leads nowhere, unlike the entries
    // further down whose indexes lie outside their tables.
    int32_t missingClass = lists.Method(0, 1, "NoSuchClass", "BeforeScene");
    int32_t missingMethod = lists.Engine("NoSuchMethod");
    // The instance method and the one with a parameter cannot be called as start-up methods, so
    // they are passed over without a report.
    int32_t instance = lists.Engine("Instance");
    int32_t withParameter = lists.Engine("WithParameter");
    int32_t badClass = lists.Engine("AfterScene");
    // Only a few classes are stored, so 99 lies outside the class table. The method's name is a
    // real one: if the entry ran by mistake, its event would show.
    lists.Get().m_ClassMethodInfos[size_t(badClass)].m_ClassIndex = 99;
    // The namespace table has three names, 0 to 2, so 7 is out of range, while the class entry
    // itself is found.
    int32_t badNamespace = lists.Method(0, 7, "EngineStartup", "AfterScene");
    // The same method twice runs twice; an index past the table is skipped.
    lists.Get().m_BeforeTavroMethodExecutionOrders = {
        missingClass, missingMethod, instance, withParameter, before, badClass, badNamespace, 42, -1, before};
    StartWith(lists);

    LoadLevelOfKind(1, 2);
    EXPECT_EQ(ManagedEvents(),
              (std::vector<std::string>{"engine before", "engine before", "awake object 1"}));
    // The missing names go silently; the four entries outside their tables are reported.
    EXPECT_EQ(m_Log.Count(), 4u);
    // The four reports are for class index 99, namespace index 7 and the method indexes 42 and -1;
    // the method table holds seven entries, 0 to 6. Both counts being equal shows that nothing
    // else was logged.
    EXPECT_EQ(m_Log.CountContaining("is skipped"), 4);
}

TEST_F(StartupMethods, TheCoreLibraryClassWinsWhateverTheStoredAssembly)
{
    StartupLists lists;
    // Assembly 1 is the game and namespace 2 is Startup, yet the event below comes from the core
    // library's class of that name.
    lists.Get().m_BeforeMethodExecutionOrders = {lists.Method(1, 2, "Shadowed", "Run")};
    StartWith(lists);
    LoadLevelOfKind(1, 2);
    EXPECT_EQ(ManagedEvents(), (std::vector<std::string>{"shadowed in core", "awake object 1"}));
}

TEST_F(StartupMethods, EachListRunsOverACopyTakenBeforeItsFirstCall)
{
    StartupLists lists;
    int32_t grows = lists.Engine("Grows");
    lists.Get().m_BeforeTavroMethodExecutionOrders = {grows};
    StartWith(lists);
    // The method appends to the list that is running (and so moves its storage).
    StartupSideEffect() = [grows]
    {
        // The running manager is fetched from the table because it was loaded from the file.
        // Changing the local lists would not touch the one in use.
        auto* manager =
            dynamic_object_cast<Manager>(GetManagerPtrFromTable(kManagerRuntimeInitializeOnLoadManager));
        // The added entries name the running method itself. A loop over the live list would call
        // it again for them, and its iterators would be lost once the storage moved.
        for (int i = 0; i < 64; ++i)
            manager->m_BeforeTavroMethodExecutionOrders.push_back(grows);
    };
    LoadLevelOfKind(1, 2);
    // The side effect is global state, so it is removed before the checks; otherwise later calls
    // of the method would still run it.
    StartupSideEffect() = nullptr;
    EXPECT_EQ(ManagedEvents(), (std::vector<std::string>{"engine grows", "awake object 1"}));
}

TEST_F(StartupMethods, AManagersFileWithoutAStartupManagerRunsNothing)
{
    // No lists are passed, so the file holds no start-up manager. The scene hooks are still called
    // and have to cope with an empty slot.
    ASSERT_TRUE(WriteManagers({kEngineAssemblyName, kGameAssemblyName}));
    ASSERT_NE(LoadManagers(), nullptr);
    ASSERT_TRUE(WriteLevel(1));
    ManagedEvents().clear();
    LoadLevelOfKind(1, 2);
    EXPECT_EQ(ManagedEvents(), (std::vector<std::string>{"awake object 1"}));
}

// The hooks are global, so no fixture, managers file or level is needed.
TEST(StartupHooks, TheClassCallbacksInstallAndRemoveTheTwoSceneHooks)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // Looks for the two hooks by function address, so other callbacks in the lists do not disturb
    // the result. It reads the lists anew on each call, and so can be used after every step.
    auto installed = [&]
    {
        bool before = false;
        bool after = false;
        for (int i = 0; i < callbacks.sceneLoadedBeforeAwake.Count(); ++i)
            before |= callbacks.sceneLoadedBeforeAwake.Get(i) == &Manager::BeforeSceneAwakeCallback;
        for (int i = 0; i < callbacks.sceneLoadedAfterAwake.Count(); ++i)
            after |= callbacks.sceneLoadedAfterAwake.Get(i) == &Manager::AfterSceneAwakeCallback;
        return std::pair(before, after);
    };
    // The class registry's initialise callback ran at start-up.
    EXPECT_EQ(installed(), std::pair(true, true));
    Manager::CleanupClass();
    EXPECT_EQ(installed(), std::pair(false, false));
    // Besides checking the installation, this puts the hooks back, which other tests in the same
    // process rely on.
    Manager::InitializeClass();
    EXPECT_EQ(installed(), std::pair(true, true));
}

} // namespace
