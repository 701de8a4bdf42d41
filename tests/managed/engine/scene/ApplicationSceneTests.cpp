// The application and scene classes on the bridge's own natives with the
// script manager loaded: log listeners hear the engine's main-thread
// messages only, and a scene asked for by name replaces the open scenes in
// the next frame's loading step.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/SceneManager.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Throw.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/Transform.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"
#include "tests/managed/engine/scene/LevelBuild.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace SceneTests
{

// A managed caller, so that the trace has a frame of a script's method.
class Speaker final : public pravik::Object
{
    PRAVIK_OBJECT(Speaker, pravik::Object)
public:
    [[gnu::noinline]] static void Say();
};

void Speaker::Say()
{
    TavroEngine::Debug::Log(System::String::New("x"));
    asm volatile("" ::: "memory");
}

namespace
{
pravik::MethodInfo kSpeakerMethods[] = {PRAVIK_METHOD(Speaker, Say, pravik::kMethodPublic)};
}
PRAVIK_DEFINE_CLASS(Speaker, {.image = "Tests.dll",
                              .nameSpace = "SceneTests",
                              .name = "Speaker",
                              .methods = kSpeakerMethods});

namespace
{
using namespace TavroEngine;
using namespace TavroEngine::SceneManagement;
// The native engine declares classes of these names too, in the global
// namespace the directive makes these look declared in.
using System::String;
using TavroEngine::PravikBehaviour;
using TavroEngine::Resolution;

struct Heard
{
    std::string message;
    std::string stackTrace;
    int type;
};
std::vector<Heard> g_Heard;
void Listen(String* condition, String* stackTrace, TavroEngine::LogType type)
{
    g_Heard.push_back({condition->ToUtf8(), stackTrace->ToUtf8(), int(type)});
}
// Logs again from inside the listener, then fails.
void ListenAndLog(String* condition, String*, TavroEngine::LogType)
{
    g_Heard.push_back({condition->ToUtf8(), "", -1});
    Debug::Log(String::New("from the listener"));
    pravik::ThrowInvalidOperation("listener failed");
}

class ApplicationSceneTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Heard.clear();
    }
    void TearDown() override
    {
        Application::s_LogCallback = nullptr;
        Application::SetLogCallbackDefined(false);
        SceneTest::TearDown();
    }
};

TEST_F(ApplicationSceneTest, AListenerHearsAMainThreadLogWithItsTraceAndTypeButNothingFromAWorker)
{
    Application::add_messageLogged(pravik::NewDelegate<Application::LogMessageCallback, &Listen>());
    Speaker::Say();
    ASSERT_EQ(g_Heard.size(), 1u);
    EXPECT_EQ(g_Heard[0].message, "x");
    EXPECT_NE(g_Heard[0].stackTrace.find("SceneTests.Speaker:Say ()"), std::string::npos)
        << g_Heard[0].stackTrace;
    EXPECT_EQ(g_Heard[0].type, 3);

    // A thread the managed runtime never attached: its message reaches no listener.
    std::thread worker([] { LogString("from a worker"); });
    worker.join();
    EXPECT_EQ(g_Heard.size(), 1u);

    // The engine's own messages on the main thread are heard too.
    ErrorString("engine error");
    ASSERT_EQ(g_Heard.size(), 2u);
    EXPECT_EQ(g_Heard[1].message, "engine error");
    EXPECT_EQ(g_Heard[1].type, 0);
}

TEST_F(ApplicationSceneTest, AListenerThatLogsAndThrowsIsNotCalledAgainAndTheLogGoesOn)
{
    Application::add_messageLogged(pravik::NewDelegate<Application::LogMessageCallback, &ListenAndLog>());
    Debug::Log(String::New("outer"));
    ASSERT_EQ(g_Heard.size(), 1u);
    EXPECT_EQ(g_Heard[0].message, "outer");
    Debug::Log(String::New("next"));
    EXPECT_EQ(g_Heard.size(), 2u);
}

TEST_F(ApplicationSceneTest, TheScreenListsNoResolutionsAsAnEmptyArray)
{
    pravik::Array<Resolution>* resolutions = Screen::get_resolutions();
    ASSERT_NE(resolutions, nullptr);
    EXPECT_EQ(resolutions->Length(), 0u);
}

TEST_F(ApplicationSceneTest, AResourceGameObjectAnswersAComponentTypeWithItsComponent)
{
    managed_tests::RecordingApplicationHooks hooks;
    auto* mover = pravik::New<TavroEngine::GameObject>(String::New("mover"));
    int32_t id = mover->GetInstanceID();
    hooks.resources = {id};
    EXPECT_EQ(Resources::Load(String::New("Prefabs\\Mover"), System::Type::Of<TavroEngine::Transform>()),
              mover->get_transform());
    EXPECT_EQ(Resources::Load(String::New("Prefabs/Mover")), mover);
    EXPECT_EQ(Resources::Load(String::New("Prefabs/Mover"), System::Type::Of<PravikBehaviour>()), nullptr);
    std::string found = "find Prefabs/Mover", dependencies = "dependencies " + std::to_string(id);
    EXPECT_EQ(hooks.calls,
              (std::vector<std::string>{found, dependencies, found, dependencies, found, dependencies}));

    ReportCapture log;
    Resources::UnloadAsset(mover);
    EXPECT_TRUE(log.Contains("UnloadAsset can only be used on assets;"));
    EXPECT_FALSE(TavroEngine::Object::op_Equality(mover, nullptr));
}

TEST_F(ApplicationSceneTest, LoadSceneOfASecondLevelCompletesInTheNextFrame)
{
    TwoLevelBuild build;
    for (const char* level : {"level0", "level1"})
    {
        std::string path = m_Folder / level;
        ASSERT_TRUE(WriteLevel(path, level[5] == '0' ? "Board" : "Arena"));
        GetPersistentManager().SetPathRemap(level, path.c_str());
    }
    DestroyRuntimeSceneManager();
    EXPECT_EQ(Application::get_levelCount(), 2);
    EXPECT_TRUE(Application::CanStreamedLevelBeLoaded(String::New("Level1")));
    EXPECT_FALSE(Application::CanStreamedLevelBeLoaded(String::New("Level7")));

    AsyncOperation* first =
        SceneManager::LoadSceneAsyncNameIndexInternal(String::New("Level0"), -1, false, true);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->get_isDone());
    GetPreloadManager().UpdatePreloading(); // the frame's loading step
    EXPECT_TRUE(first->get_isDone());
    Scene level0 = SceneManager::GetActiveScene();
    EXPECT_EQ(level0.get_name()->ToUtf8(), "Level0");
    EXPECT_EQ(Application::get_activeSceneIndex(), 0);

    // The second level by name, through the plain load: the next frame has it.
    Application::LoadSceneByName(String::New("Level1"));
    EXPECT_EQ(Application::get_activeSceneName()->ToUtf8(), "Level0");
    GetPreloadManager().UpdatePreloading();
    Scene level1 = SceneManager::GetActiveScene();
    EXPECT_FALSE(level1.Equals(pravik::Box(level0)));
    EXPECT_EQ(Application::get_activeSceneName()->ToUtf8(), "Level1");
    EXPECT_EQ(level1.get_buildIndex(), 1);
    ASSERT_NE(GetRuntimeSceneManager().FindScene(level1.get_handle()), nullptr);
    // The first level is closed: its handle names no scene any more.
    EXPECT_EQ(level0.get_name(), nullptr);
    EXPECT_EQ(level0.get_buildIndex(), -1);

    // A scene the build does not have starts nothing.
    EXPECT_EQ(SceneManager::LoadSceneAsyncNameIndexInternal(String::New("Level7"), -1, true, true), nullptr);
    for (int32_t index : {5, 2, -2, 2147483647, -2147483647 - 1})
        EXPECT_EQ(SceneManager::LoadSceneAsyncNameIndexInternal(nullptr, index, true, true), nullptr)
            << index;

    first->InternalDestroy();
    GetRuntimeSceneManager().UnloadAllScenes();
    DestroyPreloadManager();
    DestroyRuntimeSceneManager();
}

} // namespace
} // namespace SceneTests
