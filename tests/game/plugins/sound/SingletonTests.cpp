// The sound plug-in's singleton on the real scene: adopted, replaced or made,
// and what survives a scene load.
#include <gtest/gtest.h>

#include <string>

#include "game/plugins/sound/Singleton.h"
#include "managed/engine/core/Application.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/managed/engine/scene/LevelBuild.h"
#include "tests/support/ReportCapture.h"

namespace SingletonTests
{

// The tests' own manager over the template, named as the plug-in's is.
class SoundManager final : public SoundDeck::Singleton<SoundManager>
{
    PRAVIK_OBJECT(SoundManager, SoundDeck::Singleton<SoundManager>)
};
// The declared name matters: the tests expect it on the object that holds the singleton and in the
// report about several managers.
PRAVIK_DEFINE_CLASS(SoundManager,
                    {.image = game::kGameImage, .nameSpace = "SingletonTests", .name = "SoundManager"});

namespace
{
using TavroEngine::GameObject;
using TavroEngine::Object;

class SingletonScene : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // Instance is static and survives the scene, so a pointer left by an earlier test is
        // dropped before this one starts and again when it ends.
        SoundManager::Instance = nullptr;
        for (const char* level : {"level0", "level1"})
        {
            std::string path = m_Folder / level;
            // The sixth character is the level's digit, so "level0" is written with "Board" and
            // "level1" with "Arena".
            ASSERT_TRUE(WriteLevel(path, level[5] == '0' ? "Board" : "Arena"));
            // Sends the loader from the bare level name to the file just written in the temporary
            // folder.
            GetPersistentManager().SetPathRemap(level, path.c_str());
        }
    }
    void TearDown() override
    {
        SoundManager::Instance = nullptr;
        GameSceneTest::TearDown();
    }
    // A scene load by name, done in the next frame's loading step.
    static void LoadScene(const char* name)
    {
        // Both calls are needed: the first asks for the load, and the second runs the loading step
        // that carries it out, so the scene has changed when this returns.
        TavroEngine::Application::LoadSceneByName(System::String::New(name));
        GetPreloadManager().UpdatePreloading();
    }
    static SoundManager* Placed(const char* name)
    {
        return MakeGameObject(name)->AddComponent<SoundManager>();
    }

    TwoLevelBuild m_Build;
};

TEST_F(SingletonScene, WithNoneLoadedOneIsMadeUnderTheTypesNameAndKeptAcrossLoads)
{
    // Nothing has been placed in the scene, so this read has to make the manager itself.
    SoundManager* made = SoundManager::get_Instance();
    ASSERT_NE(made, nullptr);
    GameObject* holder = made->get_gameObject();
    EXPECT_EQ(holder->get_name()->ToUtf8(), "SoundManager");
    EXPECT_EQ(holder->GetComponents<SoundManager>()->Length(), 1u);
    EXPECT_EQ(SoundManager::get_Instance(), made);

    LoadScene("Level0");
    LoadScene("Level1");
    EXPECT_TRUE(Object::op_Implicit(made));
    EXPECT_EQ(SoundManager::get_Instance(), made);
}

TEST_F(SingletonScene, TheOneLoadedIsAdoptedAndRenamedButLivesOnlyAsLongAsItsScene)
{
    // The level is loaded before the manager is placed, so the object belongs to that scene and
    // goes when the next one replaces it.
    LoadScene("Level0");
    SoundManager* placed = Placed("music");
    EXPECT_EQ(SoundManager::get_Instance(), placed);
    EXPECT_EQ(placed->get_gameObject()->get_name()->ToUtf8(), "SoundManager");

    LoadScene("Level1");
    // op_Implicit asks whether the engine object is alive. The managed pointer itself is still not
    // null, so a plain null test would not notice the loss.
    EXPECT_FALSE(Object::op_Implicit(placed));
    // The static was last set to the manager that has just died. The read must see that it is dead
    // and make another instead of returning it.
    SoundManager* next = SoundManager::get_Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, placed);
    EXPECT_TRUE(Object::op_Implicit(next));
}

TEST_F(SingletonScene, SeveralLoadedAreReportedOnceGoneAfterTheFrameAndReplacedByOneThatSurvivesALoad)
{
    LoadScene("Level0");
    SoundManager* first = Placed("first");
    SoundManager* second = Placed("second");
    SoundManager* instance = nullptr;
    {
        // The capture covers only the first read, the one that finds two managers and must report
        // them in a single message.
        ReportCapture log;
        instance = SoundManager::get_Instance();
        EXPECT_EQ(log.CountContaining("More than one SoundManager"), 1);
    }
    ASSERT_NE(instance, nullptr);
    // Neither of the two is preferred: the answer is a third manager, made anew.
    EXPECT_NE(instance, first);
    EXPECT_NE(instance, second);
    EXPECT_EQ(instance->get_gameObject()->get_name()->ToUtf8(), "SoundManager");

    // The two surplus managers are destroyed at the end of the frame, so the check that they are
    // gone has to come after this call.
    EndFrame();
    EXPECT_FALSE(Object::op_Implicit(first));
    EXPECT_FALSE(Object::op_Implicit(second));
    EXPECT_TRUE(Object::op_Implicit(instance));

    LoadScene("Level1");
    EXPECT_TRUE(Object::op_Implicit(instance));
    EXPECT_EQ(instance->get_gameObject()->get_name()->ToUtf8(), "SoundManager");
    EXPECT_EQ(SoundManager::get_Instance(), instance);
}

TEST_F(SingletonScene, TheSetterKeepsOnlyASoundManagerAndNullMakesTheNextReadSearch)
{
    SoundManager* placed = Placed("placed");
    // The game object does carry a SoundManager, but it is the object passed in that counts, so
    // the static ends up null.
    SoundManager::set_Instance(placed->get_gameObject()); // not a SoundManager
    EXPECT_EQ(SoundManager::Instance, nullptr);
    EXPECT_EQ(SoundManager::get_Instance(), placed); // found by the search again
    SoundManager::set_Instance(nullptr);
    EXPECT_EQ(SoundManager::Instance, nullptr);
    EXPECT_EQ(SoundManager::get_Instance(), placed);
    // The template's class is registered in the .NET style, where the number after the backtick is
    // the count of type parameters.
    EXPECT_EQ(pravik::ClassOf<SoundDeck::Singleton<SoundManager>>()->decl.name, std::string("Singleton`1"));
}

} // namespace
} // namespace SingletonTests
