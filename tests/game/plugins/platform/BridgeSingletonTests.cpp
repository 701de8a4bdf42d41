// The bridge's singleton behaviour, its platform features and its settings
// asset on the real scene: adopted, cloned or made, kept across loads, and
// refused once the host went with the application.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/plugins/platform/BridgeSettingsAsset.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "managed/engine/core/Application.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"
#include "tests/managed/engine/scene/LevelBuild.h"
#include "tests/support/ReportCapture.h"

namespace BridgeSingletonTests
{

// The tests ask a binding class for its current host and check where it came from: a live one in
// the scene, a clone of a prefab, or a new game object. A fixture answers resource lookups from a
// map and notes the paths, so the tests can also tell how often a load was tried. Bindings keep
// their host and features in static fields that outlive a scene, which is why the fixture clears
// them around a test. Destruction is deferred in several cases, and there EndFrame has to run
// before the result is checked. The settings asset follows the same pattern with an asset in place
// of a host.
class Feature : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Feature, TavroEngine::PravikBehaviour)
};
// Asking for a Feature is expected to add this subclass. It derives from Feature so that the
// binding's Feature pointer can hold it.
class FeatureIos : public Feature
{
    PRAVIK_OBJECT(FeatureIos, Feature)
};
// A feature with no platform variant.
class Orphan : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Orphan, TavroEngine::PravikBehaviour)
};

// Each binding class has its own class-wide state, so each test that ends a
// host for good takes a class of its own.
#define TEST_BINDING(Name)                                                                                   \
    class Name final : public game::BridgeSingleton<Name>                                                    \
    {                                                                                                        \
        PRAVIK_OBJECT(Name, game::BridgeSingleton<Name>)                                                     \
    public:                                                                                                  \
        void Initialise() override                                                                           \
        {                                                                                                    \
            PravikBase::Initialise();                                                                        \
            ++initialisations;                                                                               \
        }                                                                                                    \
        static BridgeSingletonTests::Feature* get_Feature()                                                  \
        {                                                                                                    \
            return PravikBase::Feature<BridgeSingletonTests::Feature>(s_Feature);                            \
        }                                                                                                    \
        static BridgeSingletonTests::Orphan* get_Orphan()                                                    \
        {                                                                                                    \
            return PravikBase::Feature<BridgeSingletonTests::Orphan>(s_Orphan);                              \
        }                                                                                                    \
        int initialisations = 0;                                                                             \
        static inline BridgeSingletonTests::Feature* s_Feature = nullptr;                                    \
        static inline BridgeSingletonTests::Orphan* s_Orphan = nullptr;                                      \
    };                                                                                                       \
    PRAVIK_DEFINE_CLASS(Name, {.image = game::kGameImage, .nameSpace = "BridgeSingletonTests", .name = #Name})

// Most host tests share this binding, so its state is cleared both before and after a test.
TEST_BINDING(Plain);
// Its host ends for good and the fixture does not reset it, so no second test can use this class.
TEST_BINDING(Quitting);
TEST_BINDING(FromPrefab);
TEST_BINDING(FromEmptyPrefab);
TEST_BINDING(Explicit);

// The type's name is part of the lookup path: this one is sought at PlatformBridge/Settings.
class Settings final : public game::BridgeSettingsAsset<Settings>
{
    PRAVIK_OBJECT(Settings, game::BridgeSettingsAsset<Settings>)
};

PRAVIK_DEFINE_CLASS(Feature,
                    {.image = game::kGameImage, .nameSpace = "BridgeSingletonTests", .name = "Feature"});
PRAVIK_DEFINE_CLASS(FeatureIos,
                    {.image = game::kGameImage, .nameSpace = "BridgeSingletonTests", .name = "FeatureIos"});
PRAVIK_DEFINE_CLASS(Orphan,
                    {.image = game::kGameImage, .nameSpace = "BridgeSingletonTests", .name = "Orphan"});
PRAVIK_DEFINE_CLASS(Settings,
                    {.image = game::kGameImage, .nameSpace = "BridgeSingletonTests", .name = "Settings"});

namespace
{
using TavroEngine::GameObject;
using TavroEngine::Object;

// Resources by path, noting every path asked for.
class Resources final : public managed_tests::RecordingApplicationHooks
{
public:
    void FindResources(const char* path, dynamic_array<int32_t>& instanceIDs) override
    {
        // Noted before the lookup, so failed requests are counted as well.
        asked.push_back(path);
        auto found = byPath.find(path);
        // An unknown path leaves the list as it came, which the caller sees as nothing found.
        if (found != byPath.end())
            instanceIDs.push_back(found->second);
    }
    // Keeps the instance ID and not the pointer, so an object destroyed later leaves nothing
    // dangling here. Adding to the same path again replaces the earlier entry.
    void Add(const std::string& path, Object* object) { byPath[path] = object->GetInstanceID(); }
    std::map<std::string, int32_t> byPath;
    // In order and with repeats, so its size is the number of lookups tried.
    std::vector<std::string> asked;
};

// Puts a binding's static fields back to their starting values. It destroys nothing: the objects
// belong to the scene, and a pointer left over from one test would name a dead object in the next.
template <typename B> void Forget()
{
    B::Instance = nullptr;
    B::s_Destroyed = false;
    B::s_Quitting = false;
    B::s_Feature = nullptr;
    B::s_Orphan = nullptr;
}

class BridgeScene : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // Quitting is missing from this list; a single test uses it.
        Forget<Plain>();
        Forget<FromPrefab>();
        Forget<FromEmptyPrefab>();
        Forget<Explicit>();
        Settings::Instance = nullptr;
        for (const char* level : {"level0", "level1"})
        {
            std::string path = m_Folder / level;
            // The sixth character is the level's digit, so level0 is written with "Board" and
            // level1 with "Arena".
            ASSERT_TRUE(WriteLevel(path, level[5] == '0' ? "Board" : "Arena"));
            // The build's bare level name is led to the file just written.
            GetPersistentManager().SetPathRemap(level, path.c_str());
        }
    }
    void TearDown() override
    {
        // Cleared before the scene is taken down, so that Plain and Settings do not go on pointing
        // at its objects.
        Forget<Plain>();
        Settings::Instance = nullptr;
        GameSceneTest::TearDown();
    }
    static void LoadScene(const char* name)
    {
        TavroEngine::Application::LoadSceneByName(System::String::New(name));
        // The request is followed at once by a preload update, so a test can go on without running
        // a frame.
        GetPreloadManager().UpdatePreloading();
    }
    // Gives a count and not a yes or no, so that a doubled host shows. Names must match in full:
    // "X(Clone)" is not counted as "X".
    static int Named(const char* name)
    {
        int count = 0;
        for (GameObject* object : *Object::FindObjectsOfType<GameObject>())
            count += object->get_name()->ToUtf8() == name ? 1 : 0;
        return count;
    }

    Resources m_Resources;
    TwoLevelBuild m_Build;
};

TEST_F(BridgeScene, OfTwoLiveHostsTheFirstFoundStaysAndTheOthersGameObjectGoesAfterTheFrame)
{
    // Each registers as it wakes while none is registered: two live hosts.
    GameObject* a = MakeGameObject("a");
    GameObject* b = MakeGameObject("b");
    Plain* first = a->AddComponent<Plain>();
    // Without this the second Plain would find the first registered as it wakes and destroy its
    // own game object.
    Plain::Instance = nullptr;
    b->AddComponent<Plain>();
    // Cleared again so that get_Current has to search the scene and settle which host stays.
    Plain::Instance = nullptr;
    auto* found = Object::FindObjectsOfType<Plain>();
    ASSERT_EQ(found->Length(), 2u);
    // Taken from the same search the binding is expected to follow, so the test does not assume
    // that the older host comes first.
    Plain* expected = found->Data()[0];

    EXPECT_EQ(Plain::get_Current(), expected);
    EndFrame();
    EXPECT_TRUE(Object::op_Implicit(expected));
    // The loser is whichever object does not carry the expected host: if first was kept, b must be
    // gone, otherwise a.
    EXPECT_FALSE(Object::op_Implicit(expected == first ? b : a));
    EXPECT_EQ(Plain::get_Current(), expected);
}

TEST_F(BridgeScene, ALaterHostDestroysItsOwnGameObjectWhenItWakes)
{
    Plain* first = MakeGameObject("a")->AddComponent<Plain>();
    GameObject* other = MakeGameObject("b");
    // The first host is registered by now, so this one gives way as it wakes. Its game object goes
    // at the end of the frame, hence the EndFrame before the check.
    other->AddComponent<Plain>();
    EndFrame();
    EXPECT_FALSE(Object::op_Implicit(other));
    EXPECT_EQ(Plain::get_Current(), first);
}

TEST_F(BridgeScene, WithNoHostAndNoPrefabOneIsMadeUnderTheTypesNameInitialisedOnceAndKeptAcrossLoads)
{
    Plain* made = Plain::get_Current();
    ASSERT_NE(made, nullptr);
    GameObject* host = made->get_gameObject();
    EXPECT_EQ(host->get_name()->ToUtf8(), "Plain");
    EXPECT_EQ(host->GetComponents<Plain>()->Length(), 1u);
    // The counter goes up inside Initialise, so 1 rules out a second run, for instance one on
    // waking and one on the first read.
    EXPECT_EQ(made->initialisations, 1);
    EXPECT_EQ(made->get_ownGameObject(), host);
    EXPECT_EQ(made->get_ownTransform(), host->get_transform());
    // A single lookup for a prefab comes before the host is made, and the reads after that do not
    // ask again.
    EXPECT_EQ(m_Resources.asked, std::vector<std::string>{"PlatformBridge/Plain"});

    // Two loads in a row replace the scene twice; the host must come through both without being
    // initialised again.
    LoadScene("Level0");
    LoadScene("Level1");
    EXPECT_TRUE(Object::op_Implicit(made));
    EXPECT_EQ(Plain::get_Current(), made);
    EXPECT_EQ(made->initialisations, 1);
}

TEST_F(BridgeScene, TheHostPrefabIsClonedUnderTheTypesName)
{
    GameObject* prefab = MakeGameObject("prefab");
    // Has to come before AddComponent, or the component would wake and register the prefab itself
    // as the host.
    prefab->SetActive(false); // a resource, not a live host
    prefab->AddComponent<FromPrefab>();
    m_Resources.Add("PlatformBridge/FromPrefab", prefab);

    FromPrefab* host = nullptr;
    {
        // The capture covers just this block, so the count belongs to the one get_Current call.
        ReportCapture log;
        host = FromPrefab::get_Current();
        EXPECT_EQ(log.CountContaining("made from the prefab FromPrefab"), 1);
    }
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host->get_gameObject(), prefab);
    // The clone carries the type's bare name, without the "(Clone)" ending.
    EXPECT_EQ(host->get_gameObject()->get_name()->ToUtf8(), "FromPrefab");
    EXPECT_EQ(host->initialisations, 1);
}

TEST_F(BridgeScene, APrefabWithoutTheBehaviourLeavesNoCloneAndTheHostIsMadeFromScratch)
{
    GameObject* prefab = MakeGameObject("empty prefab");
    m_Resources.Add("PlatformBridge/FromEmptyPrefab", prefab);

    // The prefab is found and cloned, the clone turns out to lack the behaviour, and the search
    // falls through to making a host from nothing.
    FromEmptyPrefab* host = FromEmptyPrefab::get_Current();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(Object::op_Implicit(host));
    EXPECT_NE(host->get_gameObject(), prefab);
    EXPECT_EQ(host->get_gameObject()->get_name()->ToUtf8(), "FromEmptyPrefab");
    EXPECT_EQ(host->initialisations, 1);
    // Gives a clone marked for destruction the time to go before the objects are counted.
    EndFrame();
    EXPECT_EQ(Named("empty prefab(Clone)"), 0);
    EXPECT_EQ(Named("FromEmptyPrefab"), 1);
}

TEST_F(BridgeScene, AHostGoneWhileTheApplicationQuitsIsNeverMadeAgain)
{
    Quitting* host = Quitting::get_Current();
    ASSERT_NE(host, nullptr);
    // Fills the feature field while the host lives, so the later null cannot come from a feature
    // that was never made.
    EXPECT_NE(Quitting::get_Feature(), nullptr);
    // The message has to reach the host before it is destroyed; it is what sets this case apart
    // from a host that may be made again.
    host->get_gameObject()->SendMessage(System::String::New("OnApplicationQuit"));
    Object::DestroyImmediate(host->get_gameObject());

    ReportCapture log;
    EXPECT_EQ(Quitting::get_Current(), nullptr);
    EXPECT_EQ(Quitting::get_Current(), nullptr);
    EXPECT_EQ(Quitting::get_Feature(), nullptr);
    // Each refused read logs once: two of get_Current and one of get_Feature make 3.
    EXPECT_EQ(log.CountContaining("BridgeSingletonTests.Quitting was destroyed already"), 3);
    EXPECT_EQ(Named("Quitting"), 0);
}

TEST_F(BridgeScene, AHostDestroyedOtherwiseIsMadeAgainByTheNextRequest)
{
    Plain* host = Plain::get_Current();
    ASSERT_NE(host, nullptr);
    BridgeSingletonTests::Feature* feature = Plain::get_Feature();
    ASSERT_NE(feature, nullptr);
    // Destroyed with no quit message first, so the next read may make a new host.
    Object::DestroyImmediate(host->get_gameObject());

    ReportCapture log;
    Plain* again = Plain::get_Current();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, host);
    EXPECT_EQ(Named("Plain"), 1);
    BridgeSingletonTests::Feature* refilled = Plain::get_Feature();
    ASSERT_NE(refilled, nullptr);
    EXPECT_NE(refilled, feature) << "the gone host's feature reads as empty and is added to the new host";
    // The new feature must sit on the new host, not on some object left from the old one.
    EXPECT_EQ(refilled->get_gameObject(), again->get_gameObject());
    EXPECT_EQ(log.CountContaining("destroyed already"), 0);
}

TEST_F(BridgeScene, AHostDestroyedOnRequestIsMadeAnewOnTheNextRead)
{
    Explicit* host = Explicit::get_Current();
    host->DestroyExplicitly();
    // The host goes at the end of the frame, not within DestroyExplicitly.
    EndFrame();
    EXPECT_FALSE(Object::op_Implicit(host));

    ReportCapture log;
    Explicit* next = Explicit::get_Current();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, host);
    EXPECT_TRUE(Object::op_Implicit(next));
    EXPECT_FALSE(log.Contains("destroyed already"));
}

TEST_F(BridgeScene, AFeatureIsItsPlatformVariantAddedOnceAndAgainOnceItsComponentGoes)
{
    Feature* feature = Plain::get_Feature();
    ASSERT_NE(feature, nullptr);
    // The cast gives back the same pointer just when the object really is a FeatureIos.
    EXPECT_EQ(pravik::As<FeatureIos>(feature), feature);
    EXPECT_EQ(Plain::get_Feature(), feature);
    GameObject* host = Plain::get_Current()->get_gameObject();
    EXPECT_EQ(host->GetComponents<Feature>()->Length(), 1u);

    // Only the component goes here and the host stays, so the binding has to notice a dead feature
    // on a living host.
    Object::DestroyImmediate(feature);
    Feature* again = Plain::get_Feature();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, feature);
    EXPECT_EQ(host->GetComponents<Feature>()->Length(), 1u);
}

TEST_F(BridgeScene, AFeatureAlreadyOnTheHostIsTakenAndOneWithoutAVariantIsNoneAndLogged)
{
    Plain* host = Plain::get_Current();
    // A plain Feature, not the variant: what is already on the host wins, and no FeatureIos is
    // added beside it.
    Feature* placed = host->get_gameObject()->AddComponent<Feature>();
    EXPECT_EQ(Plain::get_Feature(), placed);

    ReportCapture log;
    // Having no variant gives null and one log line, and the base type itself is not added in its
    // place.
    EXPECT_EQ(Plain::get_Orphan(), nullptr);
    EXPECT_EQ(log.CountContaining("no platform variant of BridgeSingletonTests.Orphan"), 1);
    EXPECT_EQ(host->get_gameObject()->GetComponents<Orphan>()->Length(), 0u);
}

TEST(BridgeSettingsPaths, TheFolderIsWhatFollowsTheAssetRootAndTheResourcesFolder)
{
    struct Case
    {
        const char* path;
        const char* folder; // null: none
        bool logged;
    };
    // Empty parts between slashes do not count: "//Assets/Resources/A/B" leaves "A/B" after the
    // two leading folders. Exactly those two leave nothing, which is a quiet null, while a path
    // too short to hold both gives null and a report.
    const Case cases[] = {
        {"/Assets/Resources", nullptr, false},
        {"Assets/Resources", nullptr, false},
        {"/Assets/Resources/Bridge", "Bridge", false},
        {"//Assets/Resources/A/B", "A/B", false},
        {"Assets", nullptr, true},
        {"/", nullptr, true},
    };
    for (const Case& c : cases)
    {
        ReportCapture log;
        System::String* folder = game::BridgeSettingsPaths::FolderOf(System::String::New(c.path));
        // A null expectation is checked as a pointer, since it cannot go into the text comparison.
        if (c.folder == nullptr)
            EXPECT_EQ(folder, nullptr) << c.path;
        else
            EXPECT_EQ(System::String::ToUtf8(folder), c.folder) << c.path;
        EXPECT_EQ(log.Count() != 0, c.logged) << c.path;
    }
    // With no folder the name stands alone, without a slash in front.
    EXPECT_EQ(
        System::String::ToUtf8(game::BridgeSettingsPaths::ResourcePath(nullptr, System::String::New("S"))),
        "S");
}

TEST_F(BridgeScene, TheSettingsAssetIsLoadedByItsTypesNameFromItsFolderAndAgainOnceDestroyed)
{
    EXPECT_EQ(Settings::get_Current(), nullptr);
    // A miss is not remembered: the second read asks again, which lets an asset that turns up
    // later be found.
    EXPECT_EQ(Settings::get_Current(), nullptr);
    EXPECT_EQ(m_Resources.asked,
              (std::vector<std::string>{"PlatformBridge/Settings", "PlatformBridge/Settings"}));

    Settings* asset = TavroEngine::ScriptableObject::CreateInstance<Settings>();
    m_Resources.Add("PlatformBridge/Settings", asset);
    EXPECT_EQ(Settings::get_Current(), asset);
    EXPECT_EQ(Settings::get_Current(), asset);
    // Two misses and one hit make 3; the fourth read was answered from the kept instance without a
    // lookup.
    EXPECT_EQ(m_Resources.asked.size(), 3u);

    // The kept instance is now dead, and the next read has to see that and load again, not hand it
    // out.
    Object::DestroyImmediate(asset);
    Settings* other = TavroEngine::ScriptableObject::CreateInstance<Settings>();
    m_Resources.Add("PlatformBridge/Settings", other);
    EXPECT_EQ(Settings::get_Current(), other);
}

TEST_F(BridgeScene, ASettingsAssetEnabledFirstRegistersItselfAndIsReadWithoutALoad)
{
    Settings* asset = TavroEngine::ScriptableObject::CreateInstance<Settings>();
    asset->Register();
    Settings* later = TavroEngine::ScriptableObject::CreateInstance<Settings>();
    // A later registration does not push out the first.
    later->Register();
    EXPECT_EQ(Settings::get_Current(), asset);
    EXPECT_TRUE(m_Resources.asked.empty());
}

// The lookup hook answers with an ID whatever the object's type is, so telling the kinds apart is
// left to the load.
TEST_F(BridgeScene, AResourceOfAnotherKindAtTheSettingsPathReadsAsNone)
{
    // The engine's typed load passes over it.
    m_Resources.Add("PlatformBridge/Settings", MakeGameObject("not settings"));
    EXPECT_EQ(Settings::get_Current(), nullptr);
}

} // namespace
} // namespace BridgeSingletonTests
