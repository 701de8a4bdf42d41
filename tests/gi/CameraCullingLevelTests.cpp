/*
 * Writes small levels of box renderers, loads them back and checks what a camera culls from them:
 * visible renderers, lights per renderer and shadow casters. LoadLevel calls WriteLevel, stores
 * and loads the bytes, takes in the pending renderers and returns the camera that the tests cull
 * with. Light tests first install a ScriptedLights object, which feeds fixed lights in fixed
 * groups to the culling. Tests with a job queue run with 0 and with 4 workers, call Sync before
 * they read the results and hold both runs to the same lists. TearDown puts back the light culling
 * that the fixture found.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraCulling.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/culling/CullingHooks.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/graphics/shadows/ShadowCasterCulling.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/Transform.h"
#include "tests/gi/GITestSupport.h"
#include "tests/support/LevelFile.h"
#include "tests/support/LevelReferences.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ScopedJobQueue.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
using Names = std::vector<std::string>;

// A box of the level: where it stands and on which layer.
struct BoxSpec
{
    // Not owned: the text has to stay alive until WriteLevel has made the game objects.
    const char* name;
    Vector3f position;
    // A layer number, not a mask: layer 3 is matched by bit 1 << 3 of a culling mask.
    uint32_t layer;
};

// In front at 19.5 and 20.5, off to the side at a planar depth of 18 but
// 20.1 away, behind the camera, outside the frustum, on a layer the camera
// does not see, on a layer whose distance falls back to the far plane, and
// high above the view.
const BoxSpec kBoxes[] = {
    {"near", Vector3f(0, 0, 19.5f), 0},    {"far", Vector3f(0, 0, 20.5f), 0},
    {"side", Vector3f(9, 0, 18), 0},       {"behind", Vector3f(0, 0, -5), 0},
    {"outside", Vector3f(-40, 0, 10), 0},  {"unseen layer", Vector3f(0, 0, 5), 3},
    {"open layer", Vector3f(0, 2, 25), 2}, {"high", Vector3f(0, 30, 10), 0},
};
// Clears bit 3 alone, which gives 0xFFFFFFF7. The box on layer 3 stays hidden although it stands
// only 5 in front of the camera.
constexpr uint32_t kCameraMask = ~(1u << 3);

// Falls back to a question mark when the renderer is no component or has no game object. No
// expected list holds that text, so such a record shows up as a mismatch and not as a null access.
std::string NameOf(const BaseRenderer* renderer)
{
    const auto* component = dynamic_cast<const Renderer*>(renderer);
    return component != nullptr && component->GetGameObjectPtr() != nullptr
               ? component->GetGameObjectPtr()->GetName()
               : std::string("?");
}

// Keeps the order of the records, which the scene-order test compares. Tests that care only about
// the set sort the names themselves.
Names VisibleNames(const CullResults& results)
{
    Names names;
    for (const VisibleRendererRecord& record : results.visibleRenderers)
        names.push_back(NameOf(record.renderer));
    return names;
}

// Lights scripted over the real renderer scene: the five groups as the
// lighting layer would leave them.
class ScriptedLights : public ILightCulling
{
public:
    int32_t GetLightCount() override { return int32_t(lights.size()); }
    void CullDirectionalLights(const SceneCullingParameters&, const ShadowCullData*,
                               LightCullingOutput& output) override
    {
        // Only the directional pass clears the output; the local pass appends to it. The
        // directional pass therefore has to run first, or its Clear would drop the local lights.
        output.Clear();
        for (uint64_t i = 0; i < lights.size(); ++i)
            if (groups[i] == kLightGroupDirectional)
                Add(output, i);
    }
    void ScheduleLocalLightCulling(const SceneCullingParameters&, const ShadowCullData*,
                                   LightCullingOutput& output, JobHandle& fence) override
    {
        // Groups form the outer loop, so the entries come out group by group whatever the order of
        // the AddLight calls. A light's index in the output equals its place among those calls
        // only if lights are added in ascending group order, as the tests here do when they check
        // indices.
        for (int group = kLightGroupOnscreenSpot; group < kLightGroupCount; ++group)
            for (uint64_t i = 0; i < lights.size(); ++i)
                if (groups[i] == group)
                    Add(output, i);
        // The work is already done on the calling thread, so the empty handle leaves nothing to
        // wait for.
        fence = JobHandle{};
    }

    // Grows five parallel arrays by one element each; Add reads them with one shared index. Adding
    // a light after a cull may move the records that earlier results point to.
    void AddLight(const LightRecord& light, int group, int renderMode = kLightRenderAuto,
                  float importance = 1.0f, bool shadowsPossible = true)
    {
        lights.push_back(light);
        groups.push_back(group);
        renderModes.push_back(renderMode);
        importances.push_back(importance);
        shadows.push_back(shadowsPossible);
    }

    std::vector<LightRecord> lights;
    std::vector<int> groups, renderModes;
    std::vector<float> importances;
    std::vector<bool> shadows;

private:
    void Add(LightCullingOutput& output, uint64_t i)
    {
        const LightRecord& light = lights[i];
        VisibleLight entry;
        // Points into the lights vector, so results that hold it are usable only while this object
        // lives and gains no further lights.
        entry.light = &light;
        entry.lightType = light.type;
        // Relies on the order of the group constants: directional, on-screen spot and on-screen
        // point come before the off-screen groups.
        entry.onScreen = groups[i] <= kLightGroupOnscreenPoint ? 1 : 0;
        entry.shadowsPossible = shadows[i] ? 1 : 0;
        entry.cullingMask = light.cullingMask;
        entry.renderMode = renderModes[i];
        entry.baseImportance = importances[i];
        entry.boundingSphere = Sphere(light.position, light.range);
        // The box around the range sphere: a light at z 19 with range 5 spans z 14 to 24.
        entry.worldBounds = AABB(light.position, Vector3f(light.range, light.range, light.range));
        // Read before the push, so it is the slot the sphere is about to take: 0 for the first
        // light, 1 for the second.
        entry.sphereIndex = int32_t(output.boundingSpheres.size());
        output.boundingSpheres.push_back(entry.boundingSphere);
        output.lights.push_back(entry);
        ++output.groupCounts[groups[i]];
    }
};

// Holds the level's objects as PPtr and not as raw pointers, so that TearDown can tell which of
// them are still alive. A test installs its lights, calls LoadLevel once and then culls as often
// as it needs.
class CameraCullingLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreatePathNamePersistentManager();
        m_Quality.Level().shadows = 2;
        // Reaches past the deepest box of kBoxes, at z 25, so the shadow distance does not cut
        // into the expected caster lists.
        m_Quality.Level().shadowDistance = 50.0f;
    }
    void TearDown() override
    {
        // Comes first because a test may have installed a ScriptedLights local, which no longer
        // exists once the test body has returned.
        SetLightCulling(m_Previous);
        // Get is checked because a test that failed before or during loading leaves no camera
        // object to destroy.
        if (GameObject* go = m_CameraObject.Get())
            DestroyGameObjectHierarchy(*go);
        for (const PPtr<GameObject>& box : m_BoxObjects)
            if (GameObject* go = box.Get())
                DestroyGameObjectHierarchy(*go);
        // Takes what is not under a destroyed game object, such as the loaded mesh, and has to run
        // while the persistent manager still exists.
        DeleteLoadedObjects();
        DestroyPersistentManager();
    }

    // The level written by the serialized-file writer from live objects,
    // which are destroyed again: a camera at the origin looking along +z and
    // one small box renderer per spec.
    dynamic_array<uint8_t> WriteLevel(const BoxSpec* boxes, int count)
    {
        std::vector<Object*> objects;
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        mesh->SetName("box");
        const Vector3f corners[8] = {Vector3f(-0.1f, -0.1f, -0.1f), Vector3f(0.1f, -0.1f, -0.1f),
                                     Vector3f(0.1f, 0.1f, -0.1f),   Vector3f(-0.1f, 0.1f, -0.1f),
                                     Vector3f(-0.1f, -0.1f, 0.1f),  Vector3f(0.1f, -0.1f, 0.1f),
                                     Vector3f(0.1f, 0.1f, 0.1f),    Vector3f(-0.1f, 0.1f, 0.1f)};
        // Two triangles through corners 0, 1, 6 and 7 make a slanted quad. It still spans -0.1 to
        // 0.1 on every axis, which fits the extent of 0.1 that the culling test expects.
        const uint32_t indices[6] = {0, 1, 6, 0, 6, 7};
        mesh->SetVertices(corners, 8);
        mesh->SetTriangles(indices, 6, 0);
        objects.push_back(mesh);

        GameObject* cameraObject = CreateGameObject("camera", "Transform", nullptr);
        Camera* camera = AddComponentTo<Camera>(*cameraObject);
        camera->SetCullingMask(kCameraMask);
        // Transforms and components are listed beside their game objects, since the writer gets
        // exactly this list. With eight boxes it holds 1 mesh, 3 camera entries and 8 times 4 box
        // entries, 36 in all.
        objects.insert(objects.end(), {cameraObject, cameraObject->FindTransform(), camera});
        std::vector<GameObject*> made;
        for (int i = 0; i < count; ++i)
        {
            GameObject* go = CreateGameObject(boxes[i].name, "Transform", nullptr);
            go->SetLayer(boxes[i].layer);
            go->FindTransform()->SetPosition(boxes[i].position);
            MeshFilter* filter = AddComponentTo<MeshFilter>(*go);
            MeshRenderer* renderer = AddComponentTo<MeshRenderer>(*go);
            filter->SetSharedMesh(mesh);
            objects.insert(objects.end(), {go, go->FindTransform(), filter, renderer});
            made.push_back(go);
        }
        dynamic_array<uint8_t> file = WriteLevelOfObjects(objects);
        // The fatal ASSERT macros need a function that returns void, so a failure is only recorded
        // here and the tests check the returned camera.
        EXPECT_FALSE(file.empty());
        DestroyGameObjectHierarchy(*cameraObject);
        for (GameObject* go : made)
            DestroyGameObjectHierarchy(*go);
        // The mesh goes last because the filters destroyed above share it.
        DestroyObjectWithChecks(mesh, true);
        return file;
    }

    // Loads the level; its renderers join the scene at the frame start.
    Camera* LoadLevel(const BoxSpec* boxes = kBoxes, int count = int(std::size(kBoxes)))
    {
        dynamic_array<uint8_t> file = WriteLevel(boxes, count);
        const std::vector<int32_t> ids = StoreAndLoadLevel(m_Folder / "boxes", file);
        EXPECT_FALSE(ids.empty());
        // Without this the loaded renderers would still be pending and the scene's node count
        // would not yet match the number of boxes.
        ProcessPendingRendererUpdates(true);
        Camera* camera = nullptr;
        for (int32_t id : ids)
        {
            Object* object = FindLiveObjectByInstanceID(id);
            if (auto* c = dynamic_object_cast<Camera>(object))
                camera = c;
            if (auto* go = dynamic_object_cast<GameObject>(object))
            {
                // The box objects are told from the camera object by name alone, so no box may be
                // called camera.
                if (go->GetName() == std::string("camera"))
                    m_CameraObject = PPtr<GameObject>(go->GetInstanceID());
                else
                    m_BoxObjects.push_back(PPtr<GameObject>(go->GetInstanceID()));
            }
        }
        if (camera != nullptr)
        {
            // One distance for each of the 32 layers. Only layer 0 gets a limit of its own, 20;
            // the zeros leave the other layers to the far plane, which is why the open layer box
            // at z 25 stays visible.
            float distances[32] = {};
            distances[0] = 20.0f;
            camera->SetLayerCullDistances(distances);
        }
        return camera;
    }

    ScopedTestScreen m_Screen{800, 600};
    ScopedQualityLevel m_Quality;
    TemporaryFolder m_Folder;
    // Read when the fixture is constructed, before a test body can install its own lights.
    ILightCulling* m_Previous = &GetLightCulling();
    PPtr<GameObject> m_CameraObject;
    std::vector<PPtr<GameObject>> m_BoxObjects;
};

TEST_F(CameraCullingLevelTest, LayerDistancesCullPlanarOrSphericalAndWorkersAgree)
{
    // Planar culling compares depth: 19.5 and 18 pass the limit of 20, while 20.5 does not.
    // Spherical culling compares distance, and the side box at (9, 0, 18) is the square root of
    // 405, about 20.1, away, so it drops out.
    Camera* camera = LoadLevel();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(GetRendererScene().GetNodeCount(), std::size(kBoxes));
    struct Case
    {
        bool spherical;
        Names visible;
    };
    const Case cases[] = {
        {false, {"near", "side", "open layer"}},
        {true, {"near", "open layer"}},
    };
    for (const Case& c : cases)
    {
        camera->SetLayerCullSpherical(c.spherical);
        for (int workers : {0, 4})
        {
            SCOPED_TRACE(std::string(c.spherical ? "spherical, " : "planar, ") + std::to_string(workers) +
                         " workers");
            // Declared before the results, so the queue outlives them.
            ScopedJobQueue queue(workers);
            CullResults results;
            camera->Cull(results);
            // The lists may still be in the making on workers until Sync returns.
            results.Sync();
            EXPECT_TRUE(results.culled);
            EXPECT_EQ(results.sceneCullParameters.layerCullMode,
                      c.spherical ? kLayerCullSpherical : kLayerCullPlanar);
            // Both lists are sorted because this test pins the set of names and not their order.
            Names names = VisibleNames(results);
            std::sort(names.begin(), names.end());
            Names expected = c.visible;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(names, expected);
            // Records carry the renderers' fresh world data.
            for (const VisibleRendererRecord& record : results.visibleRenderers)
                EXPECT_EQ(record.transform.worldAABB.m_Extent, Vector3f(0.1f, 0.1f, 0.1f));
        }
    }
}

TEST_F(CameraCullingLevelTest, VisibleListsKeepTheSceneOrderWhateverTheWorkers)
{
    // Enough boxes for several blocks of renderer culling and of the gather.
    std::vector<std::string> names;
    // The names are all in place before a box takes a c_str pointer. Were both vectors filled in
    // one loop, growth of the names vector could move the strings and leave earlier pointers
    // dangling.
    std::vector<BoxSpec> boxes;
    for (int i = 0; i < 1200; ++i)
        names.push_back("box " + std::to_string(i));
    // Every tenth box stands outside the frustum.
    for (int i = 0; i < 1200; ++i)
    {
        // Boxes in view get x from -4.75 to 4.75, and z runs from 5 to 19, below the limit of 20
        // on layer 0. Box 21 lands at x 0.25 and z 11; box 20 is a tenth one and goes to x 100.
        const float x = i % 10 == 0 ? 100.0f : float(i % 40 - 20) * 0.25f;
        boxes.push_back(BoxSpec{names[uint64_t(i)].c_str(), Vector3f(x, 0, float(5 + i % 15)), 0});
    }
    Camera* camera = LoadLevel(boxes.data(), int(boxes.size()));
    ASSERT_NE(camera, nullptr);
    std::vector<Names> lists;
    for (int workers : {0, 4})
    {
        ScopedJobQueue queue(workers);
        CullResults results;
        camera->Cull(results);
        results.Sync();
        lists.push_back(VisibleNames(results));
        // Scene order: the visible indices ascend.
        const IndexList& visible = results.visibleIndices[kRendererSetScene];
        EXPECT_TRUE(std::is_sorted(visible.indices, visible.indices + visible.size));
    }
    // 1200 boxes less the 120 that stand at x 100.
    EXPECT_EQ(lists[0].size(), 1080u);
    // Compared unsorted, so a gather that joined its blocks in a different order would fail here.
    EXPECT_EQ(lists[0], lists[1]);
}

TEST_F(CameraCullingLevelTest, OnlyTypesWithCallbacksGetVisibleLists)
{
    // Static storage lets the lambda use the vector without a capture, so it still converts to a
    // plain function pointer. The clear below matters when the test is repeated within one
    // process.
    static std::vector<int32_t> counts;
    counts.clear();
    auto note = [](BaseRenderer* const*, int32_t count, Camera*) { counts.push_back(count); };
    GlobalCallbacks::Get().visibleRenderersByType[kRendererMesh].Register(note);
    Camera* camera = LoadLevel();
    ASSERT_NE(camera, nullptr);
    {
        CullResults results;
        camera->Cull(results);
        EXPECT_EQ(results.visibleRenderersByType[kRendererMesh].size(), 3u);
        EXPECT_TRUE(results.visibleRenderersByType[kRendererUnknown].empty());
    }
    GlobalCallbacks::Get().visibleRenderersByType[kRendererMesh].Unregister(note);
    // One call with all three visible boxes (near, side and open layer) is expected, not one call
    // per box.
    EXPECT_EQ(counts, (std::vector<int32_t>{3}));
}

TEST_F(CameraCullingLevelTest, ScriptedLightsAreOrderedPerRenderer)
{
    ScriptedLights lights;
    LightRecord sun;
    sun.type = kLightDirectional;
    sun.shadowType = kShadowsSoft;
    LightRecord fill = sun;
    fill.shadowType = kShadowsNone;
    LightRecord lamp;
    lamp.type = kLightPoint;
    lamp.position = Vector3f(0, 0, 19);
    lamp.range = 5.0f;
    LightRecord distant = lamp;
    distant.position = Vector3f(0, 0, 23);
    // Copies the lamp's position and range, so it would reach the near box; the empty mask alone
    // keeps it out of the renderer's list.
    LightRecord masked = lamp;
    masked.cullingMask = 0;
    // A shadowed sun of importance 1 (key 16) before an unshadowed one of 10;
    // an important point light first, a not-important one last; an
    // off-screen point light that marks the renderer; a masked-out light.
    lights.AddLight(sun, kLightGroupDirectional, kLightRenderAuto, 1.0f);
    lights.AddLight(fill, kLightGroupDirectional, kLightRenderAuto, 10.0f);
    lights.AddLight(lamp, kLightGroupOnscreenPoint, kLightRenderImportant, 0.5f);
    lights.AddLight(lamp, kLightGroupOnscreenPoint, kLightRenderNotImportant, 100.0f);
    lights.AddLight(distant, kLightGroupOffscreenPoint);
    lights.AddLight(masked, kLightGroupOffscreenPoint);
    // The culling keeps using this local object until TearDown restores the earlier one, so it has
    // to be in place before the first Cull.
    SetLightCulling(&lights);

    Camera* camera = LoadLevel();
    ASSERT_NE(camera, nullptr);
    std::vector<std::vector<int32_t>> orders;
    for (int workers : {0, 4})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        ScopedJobQueue queue(workers);
        CullResults results;
        camera->Cull(results);
        results.Sync();
        // The masked light still counts as visible light 5; it is missing only from the lists per
        // renderer.
        ASSERT_EQ(results.lights.lights.size(), 6u);
        EXPECT_EQ(results.lights.groupCounts[kLightGroupDirectional], 2);
        // The shadowed sun is shadowed; the on-screen point lights are not
        // (no shadow type).
        ASSERT_EQ(results.shadowedLights.size(), 1u);
        EXPECT_EQ(results.shadowedLights[0].visibleLightIndex, 0);
        EXPECT_EQ(results.lights.lights[0].shadowedLightIndex, 0);
        ASSERT_EQ(results.lightOffsets.size(), results.visibleRenderers.size() + 1);
        // Joins the lists of all renderers, so the final comparison also covers the open layer
        // box, which has no check of its own.
        std::vector<int32_t> all;
        for (uint64_t r = 0; r < results.visibleRenderers.size(); ++r)
        {
            const std::string name = NameOf(results.visibleRenderers[r].renderer);
            std::vector<int32_t> order;
            // Renderer r owns the entries from its own offset up to the next one, hence the extra
            // offset at the end. If the near box starts at 0, its five lights put the following
            // offset at 5.
            for (int32_t e = results.lightOffsets[r]; e < results.lightOffsets[r + 1]; ++e)
                order.push_back(results.lightEntries[uint64_t(e)].lightIndex);
            if (name == "near")
            {
                // 0.5 from the lamp (importance 0.8 of its own) and 3.5 from the
                // distant one.
                EXPECT_EQ(order, (std::vector<int32_t>{2, 0, 1, 4, 3}));
                EXPECT_EQ(results.visibleRenderers[r].litByGroup4Or5, 1);
            }
            else if (name == "side")
            {
                // The side box is about 9.1 from the lamp and 10.3 from the distant light, both
                // beyond their range of 5, so only the two directional lights remain.
                EXPECT_EQ(order, (std::vector<int32_t>{0, 1}));
                EXPECT_EQ(results.visibleRenderers[r].litByGroup4Or5, 0);
            }
            all.insert(all.end(), order.begin(), order.end());
        }
        orders.push_back(all);
    }
    EXPECT_EQ(orders[0], orders[1]);
}

// The caster list holds indices into the scene nodes recorded in the same results, so both have to
// come from one cull and the scene must not change in between. The order of the list is kept.
Names CasterNames(const CullResults& results, const ShadowedLight& light)
{
    Names names;
    const IndexList& list = light.casterLists[kRendererSetScene];
    const SceneNode* nodes = results.sceneCullParameters.renderers[kRendererSetScene].nodes;
    for (int32_t i = 0; i < list.size; ++i)
        names.push_back(NameOf(nodes[list.indices[i]].renderer));
    return names;
}

Names Sorted(Names names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CameraCullingLevelTest, ShadowedLightsGetTheirCastersInSceneOrder)
{
    ScriptedLights lights;
    LightRecord sun;
    sun.type = kLightDirectional;
    sun.direction = Vector3f(0, -1, 0);
    sun.shadowType = kShadowsHard;
    // A spot light 10 above the near box shining down, and a small point
    // light by the side box.
    LightRecord spot;
    spot.type = kLightSpot;
    spot.shadowType = kShadowsSoft;
    spot.position = Vector3f(0, 10, 19.5f);
    spot.direction = Vector3f(0, -1, 0);
    spot.range = 20.0f;
    spot.spotAngle = 30.0f;
    // The axes form a rotation without mirroring: (1, 0, 0) crossed with (0, 0, 1) gives the
    // direction (0, -1, 0).
    spot.localToWorld.SetPositionAndBasis(spot.position, Vector3f(1, 0, 0), Vector3f(0, 0, 1),
                                          spot.direction);
    InvertMatrixGeneral(spot.localToWorld, spot.worldToLocal);
    LightRecord point;
    point.type = kLightPoint;
    point.shadowType = kShadowsHard;
    // Stands 1 above the side box with a range of 3; the near box is about 9.2 away and out of
    // reach.
    point.position = Vector3f(9, 1, 18);
    point.range = 3.0f;
    lights.AddLight(sun, kLightGroupDirectional);
    lights.AddLight(spot, kLightGroupOnscreenSpot);
    lights.AddLight(point, kLightGroupOnscreenPoint);
    SetLightCulling(&lights);
    InstallShadowCasterCulling();

    Camera* camera = LoadLevel();
    ASSERT_NE(camera, nullptr);
    std::vector<std::vector<Names>> runs;
    for (int workers : {0, 4})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        ScopedJobQueue queue(workers);
        CullResults results;
        camera->Cull(results);
        results.Sync();
        ASSERT_NE(results.shadowCullData, nullptr);
        ASSERT_EQ(results.shadowedLights.size(), 3u);
        std::vector<Names> casters;
        for (const ShadowedLight& light : results.shadowedLights)
        {
            casters.push_back(CasterNames(results, light));
            // Scene order: the caster indices ascend.
            const IndexList& list = light.casterLists[kRendererSetScene];
            EXPECT_TRUE(std::is_sorted(list.indices, list.indices + list.size));
        }
        EXPECT_EQ(results.shadowedLights[1].visibleLightIndex, 1);
        // The sun: whatever is in view within its layer's distance, and what
        // stands above the view towards the sun.
        EXPECT_EQ(Sorted(casters[0]), (Names{"high", "near", "open layer", "side"}));
        // The far box is inside the cone as well, 1 off the axis at a depth of 10, but at z 20.5
        // it lies beyond its layer's distance and is not expected.
        EXPECT_EQ(casters[1], (Names{"near"}));
        EXPECT_EQ(casters[2], (Names{"side"}));
        runs.push_back(casters);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(CameraCullingLevelTest, ACameraCulledWithoutShadowsGetsNoLights)
{
    ScriptedLights lights;
    LightRecord sun;
    lights.AddLight(sun, kLightGroupDirectional);
    SetLightCulling(&lights);
    Camera* camera = LoadLevel();
    ASSERT_NE(camera, nullptr);
    // Only the camera is filled in; the shadow side keeps its defaults. This is what sets the call
    // apart from Camera::Cull in the other tests.
    CameraCullingParameters parameters;
    parameters.camera = camera;
    CullResults results;
    camera->CustomCull(parameters, results);
    EXPECT_EQ(VisibleNames(results).size(), 3u);
    EXPECT_TRUE(results.lights.lights.empty());
    // Without lights there are no offsets at all, not even the four entries that three renderers
    // would have otherwise.
    EXPECT_TRUE(results.lightOffsets.empty());
}
} // namespace
