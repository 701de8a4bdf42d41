// A canvas level as the tools write it (an overlay canvas with elements, a
// group and a nested canvas, and a camera canvas that refers to its camera)
// loaded as a scene: the canvases find their places and draw, and damaged
// copies of it load, update, draw and unload without harm and leave nothing
// behind in the canvas list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/LevelReferences.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

using namespace UI;

namespace
{
class CanvasLevelTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        if (GetPersistentManagerPtr() == nullptr)
        {
            CreatePathNamePersistentManager();
            m_OwnPersistentManager = true;
        }
        m_Material = &MakeMaterial("M");
        // A loaded level is never the last scene, so it can always be unloaded.
        if (GetRuntimeSceneManager().GetActiveScene() == nullptr)
            m_Holder = GetRuntimeSceneManager().CreateAndActivateScene();
    }
    void TearDown() override
    {
        if (m_Holder != nullptr)
            GetRuntimeSceneManager().RemoveScene(m_Holder);
        CanvasTest::TearDown();
        if (m_OwnPersistentManager)
            DestroyPersistentManager();
    }

    template <class T> T& Add(GameObject& gameObject, const char* className)
    {
        EngineString error;
        auto* component = static_cast<T*>(AddComponentByName(gameObject, className, error));
        EXPECT_NE(component, nullptr) << error.c_str();
        return *component;
    }

    // "UI" (overlay, order 3) with elements "A" (under a half group) and "D",
    // its nested canvas "B" with element "C"; "World" in camera mode on
    // camera "Eye". The live objects are destroyed once written.
    dynamic_array<uint8_t> WriteLevel()
    {
        Canvas& root = MakeCanvas("UI");
        root.SetSortingOrder(3);
        CanvasRenderer& a = MakeElement("A", ObjectOf(root));
        Add<CanvasGroup>(ObjectOf(a), "CanvasGroup").SetAlpha(0.5f);
        CanvasRenderer& d = MakeElement("D", ObjectOf(root));
        Canvas& nested = MakeNestedCanvas("B", ObjectOf(root));
        CanvasRenderer& c = MakeElement("C", ObjectOf(nested));
        GameObject& eye = MakeObject("Eye", nullptr);
        Add<Camera>(eye, "Camera");
        Canvas& world = MakeCanvas("World", kScreenSpaceCamera);
        world.SetCamera(eye.QueryComponent<Camera>());
        std::vector<Object*> objects;
        std::vector<GameObject*> roots = {&ObjectOf(root), &eye, &ObjectOf(world)};
        for (GameObject* gameObject : {&ObjectOf(root), &ObjectOf(a), &ObjectOf(d), &ObjectOf(nested),
                                       &ObjectOf(c), &eye, &ObjectOf(world)})
        {
            objects.push_back(gameObject);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                objects.push_back(gameObject->GetComponentAt(i));
        }
        dynamic_array<uint8_t> file = WriteLevelOfObjects(objects);
        EXPECT_FALSE(file.empty());
        for (GameObject* gameObject : roots)
            DestroyObjectWithChecks(gameObject, true);
        return file;
    }

    // Loads the bytes as a scene beside the test's own, as the player loads a
    // level: its objects checked, then awoken. Answers the instance IDs of the
    // game objects and components it made (none when nothing loaded).
    std::vector<int32_t> Load(const dynamic_array<uint8_t>& file)
    {
        m_Path = m_Folder / "level";
        FILE* out = std::fopen(m_Path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        if (out == nullptr)
            return {};
        const bool written = file.empty() || std::fwrite(file.data(), 1, file.size(), out) == file.size();
        EXPECT_TRUE(std::fclose(out) == 0 && written);
        m_Before.clear();
        for (const auto& entry : *GetInstanceIDMap())
            m_Before.insert(entry.first);
        RuntimeSceneManager& scenes = GetRuntimeSceneManager();
        m_Scene = scenes.AddSceneRecord("Assets/CanvasLevel.scene", "", -1);
        LoadSceneOperation* operation =
            scenes.CreateLoadSceneOperation(*m_Scene, m_Path.c_str(), kLoadSceneAdditive, false);
        RunOperationOnCallingThread(*operation);
        operation->Release();
        std::vector<int32_t> made;
        for (const auto& entry : *GetInstanceIDMap())
            if (m_Before.count(entry.first) == 0 &&
                (dynamic_object_cast<GameObject>(entry.second) != nullptr ||
                 dynamic_object_cast<Component>(entry.second) != nullptr))
                made.push_back(entry.first);
        return made;
    }
    // Unloads the scene, then deletes whatever it left.
    void Unload(const std::vector<int32_t>&)
    {
        EXPECT_TRUE(GetRuntimeSceneManager().UnloadScene(m_Scene));
        m_Scene = nullptr;
        GetPersistentManager().IntegrateAllThreadedObjects();
        std::vector<Object*> left;
        for (const auto& entry : *GetInstanceIDMap())
            if (m_Before.count(entry.first) == 0)
                left.push_back(entry.second);
        for (Object* object : left)
            DeleteObjectLocked(object);
        GetPersistentManager().ForgetInstanceIDsOfPath(m_Path.c_str());
    }
    template <class T> static T* Find(const std::vector<int32_t>& ids, const char* name)
    {
        for (int32_t id : ids)
            if (auto* gameObject = dynamic_object_cast<GameObject>(FindLiveObjectByInstanceID(id)))
                if (gameObject->GetName() == std::string(name))
                    return gameObject->QueryComponent<T>();
        return nullptr;
    }
    // Every loaded element shows a quad with the material, then one frame
    // runs and draws.
    void ShowAndDraw(const std::vector<int32_t>& ids)
    {
        for (int32_t id : ids)
            if (auto* renderer = dynamic_object_cast<CanvasRenderer>(FindLiveObjectByInstanceID(id)))
            {
                renderer->SetMesh(&MakeQuad(Rectf(0, 0, 20, 20)));
                renderer->SetMaterialCount(1);
                renderer->SetMaterial(m_Material, 0);
            }
        UpdateFrame();
        DrawOverlayCanvases(0);
        EmitWorldCanvases();
        EmitCameraCanvases();
    }

    Material* m_Material = nullptr;
    SceneRecord* m_Scene = nullptr;
    SceneRecord* m_Holder = nullptr;
    std::set<int32_t> m_Before;
    TemporaryFolder m_Folder;
    std::string m_Path;
    bool m_OwnPersistentManager = false;
};

TEST_F(CanvasLevelTest, AToolsWrittenLevelLoadsIntoListedCanvasesThatDraw)
{
    const size_t listedBefore = GetCanvasManagerPtr()->GetCanvases().size();
    dynamic_array<uint8_t> level = WriteLevel();
    ASSERT_EQ(GetCanvasManagerPtr()->GetCanvases().size(), listedBefore) << "the written canvases are gone";
    std::vector<int32_t> ids = Load(level);
    ASSERT_FALSE(ids.empty());

    Canvas* root = Find<Canvas>(ids, "UI");
    Canvas* nested = Find<Canvas>(ids, "B");
    Canvas* world = Find<Canvas>(ids, "World");
    ASSERT_TRUE(root != nullptr && nested != nullptr && world != nullptr);
    EXPECT_TRUE(GetCanvasManagerPtr()->Contains(*root));
    EXPECT_TRUE(GetCanvasManagerPtr()->Contains(*world));
    EXPECT_FALSE(GetCanvasManagerPtr()->Contains(*nested)) << "drawn inside its parent";
    EXPECT_EQ(nested->GetParentCanvas(), root);
    EXPECT_EQ(root->GetSortingOrder(), 3);
    EXPECT_EQ(world->GetEffectiveRenderMode(), kScreenSpaceCamera) << "the camera reference came along";
    CanvasRenderer* a = Find<CanvasRenderer>(ids, "A");
    CanvasRenderer* c = Find<CanvasRenderer>(ids, "C");
    ASSERT_TRUE(a != nullptr && c != nullptr);
    EXPECT_EQ(a->GetMaterialCount(), 0) << "scripts give the materials";
    EXPECT_FLOAT_EQ(Find<CanvasGroup>(ids, "A")->GetAlpha(), 0.5f);

    ShowAndDraw(ids);
    EXPECT_EQ(a->GetCanvas(), root);
    EXPECT_EQ(c->GetCanvas(), nested);
    EXPECT_EQ(root->GetInstructionList().vertexTotal, 8) << "A and D; C is the nested canvas's";
    const CanvasBatchData& batches = root->GetBatchData();
    ASSERT_EQ(batches.batches.size(), 2u);
    EXPECT_EQ(batches.batches[0].materialInstanceID, uint32_t(m_Material->GetInstanceID()));
    EXPECT_TRUE(batches.batches[1].nestedCanvas);
    Unload(ids);
    EXPECT_EQ(GetCanvasManagerPtr()->GetCanvases().size(), listedBefore);
}

TEST_F(CanvasLevelTest, DamagedCopiesOfTheLevelReadUpdateAndDrawWithoutHarm)
{
    const size_t listedBefore = GetCanvasManagerPtr()->GetCanvases().size();
    dynamic_array<uint8_t> level = WriteLevel();
    int drawn = 0;
    auto open = [&](const uint8_t* bytes, uint64_t size)
    {
        dynamic_array<uint8_t> copy(kMemTempAlloc);
        copy.assign(bytes, bytes + size);
        std::vector<int32_t> ids = Load(copy);
        if (ids.empty())
            return false;
        ShowAndDraw(ids);
        ++drawn;
        Unload(ids);
        EXPECT_EQ(GetCanvasManagerPtr()->GetCanvases().size(), listedBefore)
            << "no canvas outlives its level";
        return true;
    };
    ReportCapture quiet;
    // Each load goes through a file and the loading thread, so the cuts are a
    // spread of 64 rather than every length: short files, and longer ones
    // whose header claims the cut length so that the reader runs past its data.
    const uint64_t stride = std::max<uint64_t>(1, level.size() / 64);
    for (uint64_t size = 0; size < level.size(); size += stride)
    {
        dynamic_array<uint8_t> cut(kMemTempAlloc);
        cut.assign(level.data(), level.data() + size);
        EXPECT_FALSE(open(cut.data(), cut.size())) << "cut at " << size;
        if (size < 20)
            continue;
        const uint32_t claimed = __builtin_bswap32(uint32_t(size));
        std::memcpy(cut.data() + 4, &claimed, 4);
        open(cut.data(), cut.size());
    }
    std::mt19937 random(20261218);
    EXPECT_GT(OpenBitFlippedCopies(level, open, random, 200), 0);
    EXPECT_GT(drawn, 0);
}
} // namespace
