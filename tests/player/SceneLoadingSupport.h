#pragma once

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LevelChange.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/BuildSettings.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

// Classes the sample scenes are made of, taking the class table's IDs.

// A component that points at an asset and at another object, and notes
// every awakening and level-change message (under a component ID no library
// the player starts implements).
class LevelProbe : public Component
{
    DECLARE_OBJECT_CLASS(LevelProbe, Component, 222)
    DECLARE_OBJECT_SERIALIZE()
public:
    LevelProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    void OnLoaded(int awakeMode) override;

    PPtr<Object> m_Asset;
    PPtr<Object> m_Partner;
    int32_t m_Value = 0;
};

// An asset the scenes use (Texture2D's ID: it is integrated a few per frame).
class LevelTexture : public NamedObject
{
    DECLARE_OBJECT_CLASS(LevelTexture, NamedObject, 28)
    DECLARE_OBJECT_SERIALIZE()
public:
    LevelTexture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int32_t m_Size = 0;
};

// A level manager stored in a scene file (RenderSettings' ID).
class LevelRenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LevelRenderSettings, LevelGameManager, 104)
    DECLARE_OBJECT_SERIALIZE()
public:
    LevelRenderSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    float m_Fog = 0;
};

// Where a probe's "OnApplicationFocus" and "OnApplicationQuit" go (null: nowhere).
MessageHandlerFunction& LevelProbeBroadcastObserver();

// "<game object>: <what>" for every awakening and level message of a probe.
std::vector<std::string>& LevelEvents();

// Writes one serialized file of scene objects. Objects exist only while the
// builder lives and never enter the instance-ID map: each takes its local
// identifier as instance ID, and a reference to object n of external file k
// (1-based) is Ref(k, n).
class SceneFileBuilder
{
public:
    SceneFileBuilder();
    ~SceneFileBuilder();
    static int32_t Ref(int32_t file, int64_t local) { return int32_t(file * 100000 + local); }

    GameObject& AddGameObject(int64_t local, const char* name, bool active = true, uint16_t tag = 0);
    // The transform is the game object's first component.
    Transform& AddTransform(GameObject& gameObject, int64_t local, Transform* parent);
    LevelProbe& AddProbe(GameObject& gameObject, int64_t local, int32_t value);
    template <class T> T& AddObject(int64_t local)
    {
        T* object = static_cast<T*>(ProduceObject<T>(kMemBaseObject, kCreateObjectFromNonMainThread));
        Keep(object, local);
        return *object;
    }
    void AddExternal(const char* pathName);
    bool Write(const std::string& path);
    dynamic_array<uint8_t> Bytes();

private:
    void Keep(Object* object, int64_t local);
    std::vector<std::pair<int64_t, Object*>> m_Objects;
    std::vector<std::string> m_Externals;
};

// The two sample levels and their shared assets, as the build names them.
// level0: "Main Camera" (tag 5) with a probe, "Board" with a child "Cell" and
// probes using the shared textures, a render-settings manager and a tag
// manager (global: never loaded with a scene). sharedassets0.assets: a
// PreloadData (1) listing texture 2; textures 2 and 3.
// level1: "Arena" with a probe, sharedassets1.assets: texture 2.
struct SampleLevels
{
    explicit SampleLevels(TemporaryFolder& folder);
    std::string Path(const std::string& name) const { return folder / name; }
    // Maps the build's names onto the folder (the persistent manager must exist).
    void Remap() const;
    bool WriteLevel0(const std::string& path) const;
    dynamic_array<uint8_t> Level0Bytes() const;
    TemporaryFolder& folder;
};

// The scene-load hooks for the tests: they note the keyboard and audio steps
// and run the player's own after-load work, and a build of the two sample
// levels is in the build settings' slot. The calls also note what the load
// does itself: the previous level's teardown and the level-loaded step.
class TestPlayerHooks : public ILevelChange
{
public:
    TestPlayerHooks();
    ~TestPlayerHooks() override;
    void BeforeLevelChange() override;
    void AfterLevelLoad() override;

    std::vector<std::string> calls;
    // How often the hooks themselves were asked.
    int asked = 0;

private:
    static void LevelUnloaded();
    static void LevelLoaded();
    BuildSettings m_Build{kMemBaseObject, kCreateObjectFromNonMainThread};
};

// What every scene-loading test starts from: a fresh persistent manager that
// finds the sample levels, no scene manager yet, the test's loading hooks;
// afterwards every object the test made is deleted and the run-time ID
// counter restored.
class SceneLoadingFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Deletes every object made since SetUp except those in keep (persistent
    // ones only with persistentToo).
    void DeleteObjectsMadeByTheTest(bool persistentToo, const std::set<int32_t>& keep = {});

    TemporaryFolder m_Folder;
    SampleLevels m_Levels{m_Folder};
    TestPlayerHooks m_Hooks;
    ReportCapture m_Log;

private:
    std::set<int32_t> m_Baseline;
    int32_t m_SavedRuntimeCounter = 0;
};
