/*
 * Exercises mesh renderers from being added to a game object to being drawn: joining the scene,
 * material slots and subsets, sorting keys, bounds, render nodes, instantiated materials and the
 * two animation bindings. The graphics settings' custom pass material is covered at the end.
 * Changes to a renderer are mostly queued, so the tests call ProcessPendingRendererUpdates before
 * they expect it in the scene. The fixture installs a lighting recorder and destroys the game
 * objects a test made, while meshes, materials and shaders are destroyed by the test that created
 * them. Several checks compare against a baseline taken earlier, because the scene is shared by
 * the whole process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/RendererAnimationBinding.h"
#include "runtime/graphics/renderers/RendererLighting.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace RendererTests
{
namespace
{
using Log = std::vector<std::string>;

// The emissions the lighting library would be handed.
std::vector<float> g_Emission;

class RecordingLighting : public IRendererLighting
{
public:
    bool SetRendererEmission(Renderer&, const ColorRGBAf& color) override
    {
        // Blue is enough, because the one test that reads the list animates _EmissionColor.b.
        g_Emission.push_back(color.b);
        return true;
    }
};

// The scene has no node of the renderer.
bool OutsideTheScene(const BaseRenderer* renderer)
{
    // Reads the node array itself instead of asking the renderer's IsInScene, so a test can check
    // that both sides agree. The pointer is compared and not followed.
    const RendererScene& scene = GetRendererScene();
    for (uint64_t i = 0; i < scene.GetNodeCount(); ++i)
        if (scene.GetNodes()[i].renderer == renderer)
            return false;
    return true;
}

// Tracks the game objects a test makes and keeps the lighting recorder installed while the test
// runs. Meshes and materials from the helpers are not tracked, so a test that calls NewQuad or
// NewMaterial has to destroy the result itself.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is a global that outlives the fixture, so values from an earlier test would
        // otherwise be counted in this one.
        g_Emission.clear();
        SetRendererLighting(&m_Lighting);
    }
    void TearDown() override
    {
        // The order matters. The objects go first, then the pending updates are drained so that
        // nothing stays queued for the next test, and the lighting pointer is cleared last, before
        // m_Lighting ends with the fixture.
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
        ProcessPendingRendererUpdates(true);
        SetRendererLighting(nullptr);
    }
    template <class T> T* Add(GameObject& gameObject)
    {
        EngineString error;
        // The cast is unchecked and relies on T::kClassID creating a T.
        return static_cast<T*>(AddComponentOfClass(gameObject, T::kClassID, nullptr, error));
    }
    GameObject& NewObject(const char* name)
    {
        // Recorded as a root for TearDown, which destroys the whole hierarchy, so components added
        // to the object need no cleanup of their own.
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        return *gameObject;
    }
    Material* NewMaterial()
    {
        Material* material = Material::NewMaterialObject();
        // The instantiated-material test relies on this name: it expects the copy to be called
        // "plain (Instance)".
        material->SetName("plain");
        return material;
    }
    Mesh* NewQuad(float size)
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        // A square in the z = 0 plane, centred on the origin, whose half side is size. A size of 2
        // therefore gives an extent of (2, 2, 0), which the bounds test expects. The two triangles
        // share the diagonal from corner 0 to corner 2.
        const Vector3f vertices[4] = {Vector3f(-size, -size, 0), Vector3f(size, -size, 0),
                                      Vector3f(size, size, 0), Vector3f(-size, size, 0)};
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(vertices, 4);
        mesh->SetTriangles(indices, 6, 0);
        return mesh;
    }

    std::vector<GameObject*> m_Objects;
    // Registered globally by address from SetUp to TearDown, so it must live as long as the
    // fixture.
    RecordingLighting m_Lighting;
};
} // namespace

TEST_F(RendererTest, RenderersJoinTheSceneAtTheNextPendingUpdateAndOnlyWhenActive)
{
    GameObject& shown = NewObject("shown");
    MeshRenderer* renderer = Add<MeshRenderer>(shown);
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_EQ(renderer->GetMaterialCount(), 1); // a renderer added at run time has one empty slot
    ProcessPendingRendererUpdates(true);
    EXPECT_TRUE(renderer->IsInScene());

    GameObject& hidden = NewObject("hidden");
    // Deactivated before the renderer is added, and the renderer is then enabled explicitly. Being
    // enabled must not be enough while the game object is inactive.
    hidden.SetActive(false);
    MeshRenderer* inactive = Add<MeshRenderer>(hidden);
    inactive->SetEnabled(true);
    ProcessPendingRendererUpdates(true);
    EXPECT_FALSE(inactive->IsInScene());

    // Disabling leaves at once; enabling again waits for the next update.
    const uint64_t nodes = GetRendererScene().GetNodeCount();
    // The count was taken just before, and no pending update runs between here and the checks, so
    // the node must be removed inside this call.
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_EQ(GetRendererScene().GetNodeCount(), nodes - 1);
    EXPECT_TRUE(OutsideTheScene(renderer));
    renderer->SetEnabled(true);
    EXPECT_FALSE(renderer->IsInScene());
    ProcessPendingRendererUpdates(true);
    EXPECT_TRUE(renderer->IsInScene());

    // While the scene refuses, the renderer stays outside and tries again later.
    renderer->SetEnabled(false);
    GetRendererScene().SetPreventAddRemove(true);
    renderer->SetEnabled(true);
    ProcessPendingRendererUpdates(true);
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_TRUE(OutsideTheScene(renderer));
    // The flag belongs to the shared scene, so it has to be lifted both for the retry below and
    // for the tests that follow.
    GetRendererScene().SetPreventAddRemove(false);
    renderer->SetEnabled(true);
    ProcessPendingRendererUpdates(true);
    EXPECT_TRUE(renderer->IsInScene());
}

TEST_F(RendererTest, MaterialCountsKeepTheSubsetListInStep)
{
    MeshRenderer* renderer = Add<MeshRenderer>(NewObject("r"));
    renderer->SetMaterialCount(3);
    renderer->SetSubsetIndex(0, 5);
    renderer->SetSubsetIndex(1, 6);
    renderer->SetSubsetIndex(2, 7);
    // Shrinking to one slot drops 6 and 7 for good. Growing back to three fills the new entries
    // with their own positions, which gives 5, 1, 2 and not 5, 6, 7.
    renderer->SetMaterialCount(1);
    EXPECT_EQ(std::vector<uint32_t>(renderer->GetSubsetIndices().begin(), renderer->GetSubsetIndices().end()),
              (std::vector<uint32_t>{5}));
    renderer->SetMaterialCount(3);
    EXPECT_EQ(std::vector<uint32_t>(renderer->GetSubsetIndices().begin(), renderer->GetSubsetIndices().end()),
              (std::vector<uint32_t>{5, 1, 2}));

    MeshRenderer* two = Add<MeshRenderer>(NewObject("two"));
    two->SetMaterialCount(2);
    // Slot 4 lies outside a list of two, so the call neither stores 9 nor grows the list; the
    // entries keep their defaults 0 and 1.
    two->SetSubsetIndex(4, 9);
    EXPECT_EQ(std::vector<uint32_t>(two->GetSubsetIndices().begin(), two->GetSubsetIndices().end()),
              (std::vector<uint32_t>{0, 1}));
    // A slot outside the list changes nothing.
    two->SetMaterialAt(42, 5);
    // The argument order differs from SetSubsetIndex: the material's ID comes first and the slot
    // second. Here 42 is the ID and -1 the slot, so both slots must still hold ID 0.
    two->SetMaterialAt(42, -1);
    EXPECT_EQ(two->GetMaterial(0).instanceID, 0);
    EXPECT_EQ(two->GetMaterial(1).instanceID, 0);
}

TEST_F(RendererTest, SortingKeysOrderLayersThenOrders)
{
    // The expected values read as two 16-bit halves, the layer above the order, each offset by
    // 0x8000 so that negative numbers sort first as unsigned. Order -1 in layer 0 gives
    // 0x80007FFF, just below 0x80008000. Layer -1 with order 0 gives 0x7FFF8000, which is lower
    // still, so the layer outweighs any order.
    EXPECT_EQ(MakeRendererSortingKey(0, 0), 0x80008000u);
    EXPECT_LT(MakeRendererSortingKey(0, -1), MakeRendererSortingKey(0, 0));
    EXPECT_LT(MakeRendererSortingKey(-1, 0), MakeRendererSortingKey(0, -1));
    EXPECT_GT(MakeRendererSortingKey(1, -300), MakeRendererSortingKey(0, 300));

    MeshRenderer* renderer = Add<MeshRenderer>(NewObject("sorted"));
    renderer->SetSortingOrder(-1);
    EXPECT_EQ(renderer->GetSortingKey(), 0x80007FFFu);
    ReportCapture capture;
    // An unknown ID is reported once and the layer stays at 0. The capture remains open over the
    // next call, so its final count of 1 also shows that setting the valid ID 0 reports nothing.
    renderer->SetSortingLayerID(123456);
    EXPECT_EQ(capture.CountContaining("Invalid layer id. Please use the unique id of the layer"), 1);
    EXPECT_EQ(renderer->GetSortingLayerID(), 0);
    renderer->SetSortingLayerID(0);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(RendererTest, MeshFilterHandsItsMeshToARendererAddedLaterAndBoundsFollowTheMesh)
{
    GameObject& gameObject = NewObject("rock");
    // Moved away from the origin so that world bounds can be told apart from the mesh's own
    // bounds.
    gameObject.FindTransform()->SetPosition(Vector3f(10, 0, 0));
    Mesh* mesh = NewQuad(2);
    MeshFilter* filter = Add<MeshFilter>(gameObject);
    // The mesh is set before a renderer exists, so adding the renderer has to fetch it from the
    // filter.
    filter->SetSharedMesh(mesh);
    MeshRenderer* renderer = Add<MeshRenderer>(gameObject);
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(10, 0, 0));
    EXPECT_EQ(bounds.m_Extent, Vector3f(2, 2, 0));

    ProcessPendingRendererUpdates(true);
    ASSERT_TRUE(renderer->IsInScene());
    // This reference points into the scene's node array. It stays good up to its last use below
    // because no renderer joins or leaves the scene in between.
    const SceneNode& node = GetRendererScene().GetNodes()[renderer->GetSceneHandle()];
    // A baseline for the marks; the checks compare with it because earlier work on the shared
    // scene may have raised the count already.
    const uint64_t marks = GetRendererScene().GetDirtyCount();
    EXPECT_EQ(node.boundsDirty, 0);
    renderer->SetSharedMeshID(mesh->GetInstanceID());
    EXPECT_EQ(GetRendererScene().GetDirtyCount(), marks); // the same mesh again changes nothing
    EXPECT_EQ(node.boundsDirty, 0);
    // Replaces the quad's bounds by a box centred at y = 1. With the object at x = 10 the world
    // centre must become (10, 1, 0).
    mesh->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(3, 3, 3)));
    // The renderer's only reaction is its marks, so the notice waits for the
    // next reader of them, which sends it first.
    EXPECT_TRUE(mesh->HasHeldNotice());
    FlushMeshNoticesIfAny();
    EXPECT_GT(GetRendererScene().GetDirtyCount(), marks);
    EXPECT_EQ(node.boundsDirty, 1);
    renderer->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(10, 1, 0));

    // Destroying the mesh must clear the renderer's cached pointer. Without a mesh AddAsRenderNode
    // returns -1 and leaves the queue empty; on success it returns the new node's index.
    DestroyObjectWithChecks(mesh, true);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    RenderNodeQueue queue;
    EXPECT_EQ(renderer->AddAsRenderNode(queue, -1, -1, -1), -1);
    EXPECT_TRUE(queue.nodes.empty());
}

TEST_F(RendererTest, RenderNodesSnapshotTheRendererAndHoldTheirReferences)
{
    GameObject& gameObject = NewObject("node");
    Mesh* mesh = NewQuad(1);
    Add<MeshFilter>(gameObject)->SetSharedMesh(mesh);
    MeshRenderer* renderer = Add<MeshRenderer>(gameObject);
    renderer->SetMaterialCount(3);
    renderer->m_CastShadows = 2;
    // Slot 0 stays empty, slot 1 has a tagged material, slot 2 one that is gone.
    constexpr int32_t kTag = 11;
    Material* tagged = NewMaterial();
    // The tag value 7 is stored under the key kTag. The same key is the last argument of
    // AddAsRenderNode, which looks it up for the node's materials: slot 1 yields 7, and the
    // default material standing in for slot 0 yields -1.
    tagged->SetTag(kTag, 7);
    renderer->SetMaterialAt(tagged->GetInstanceID(), 1);
    Material* gone = NewMaterial();
    renderer->SetMaterialAt(gone->GetInstanceID(), 2);
    // Destroyed after it was assigned, so slot 2 still holds an ID, but one that no longer leads
    // to an object. The node must treat it like the empty slot 0 and use the default material.
    DestroyObjectWithChecks(gone, true);
    // Asking for the block before queueing makes it exist, so the node has a sheet to share. That
    // explains the reference count of 2 below, one for the renderer and one for the node.
    ShaderPropertySheet& sheet = renderer->GetWritablePropertyBlock();
    RenderNodeQueue queue;
    // Asserted and not just expected, because nodes[0] is read straight after.
    ASSERT_EQ(renderer->AddAsRenderNode(queue, 3, 4, kTag), 0);
    const RenderNode& node = queue.nodes[0];
    EXPECT_EQ(node.valueA, 3);
    EXPECT_EQ(node.batchKind, 1);
    EXPECT_EQ(node.materialCount, 3);
    EXPECT_EQ(node.flags, 1 | 2 | 4);
    EXPECT_EQ(node.probeIndex, -1);
    const RenderNodeMaterial* materials = queue.GetMaterials(node);
    // Nodes store a material's shared data and not the material, so the fallback is recognised by
    // the address of that data.
    SharedMaterialData* fallback = &Material::GetDefaultStandardMaterial()->GetSharedMaterialData();
    EXPECT_EQ(materials[0].sharedMaterialData, fallback);
    EXPECT_EQ(materials[0].tagValue, -1);
    EXPECT_EQ(materials[1].sharedMaterialData, &tagged->GetSharedMaterialData());
    EXPECT_EQ(materials[1].tagValue, 7);
    EXPECT_EQ(materials[2].sharedMaterialData, fallback);
    EXPECT_EQ(queue.GetSubsets(node)[1], 1);
    // The node holds the materials' data and shares the sheet: writing makes
    // the renderer's own copy.
    const int taggedReferences = tagged->GetSharedMaterialData().GetRefCount();
    // A lower bound, since besides the material and the node others may hold the data too. The
    // exact check comes after Cleanup, which must give back one reference, the node's.
    EXPECT_GE(taggedReferences, 2);
    EXPECT_EQ(sheet.GetRefCount(), 2);
    ShaderPropertySheet& copy = renderer->GetWritablePropertyBlock();
    EXPECT_NE(&copy, &sheet);
    // The node's share kept the first sheet alive until here, so the old reference must not be
    // used after this call.
    queue.Cleanup();
    EXPECT_TRUE(queue.nodes.empty());
    EXPECT_EQ(tagged->GetSharedMaterialData().GetRefCount(), taggedReferences - 1);
    DestroyObjectWithChecks(tagged, true);
    DestroyObjectWithChecks(mesh, true);
}

TEST_F(RendererTest, InstantiatedMaterialsAreTheRenderersOwnCopiesMadeOnce)
{
    MeshRenderer* renderer = Add<MeshRenderer>(NewObject("owner"));
    Material* shared = NewMaterial();
    renderer->SetMaterialAt(shared->GetInstanceID(), 0);
    // The result is an instance ID, and the slot is switched to the copy at the same time, so the
    // shared material is no longer what the renderer uses.
    const int32_t copyID = renderer->GetInstantiatedMaterial(0, 0);
    Material* copy = PPtr<Material>(copyID).Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shared);
    EXPECT_STREQ(copy->GetName(), "plain (Instance)");
    EXPECT_EQ(copy->GetInstanceOwner(), renderer->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(0).instanceID, copyID);
    // Owned already: the same copy again.
    EXPECT_EQ(renderer->GetInstantiatedMaterial(0, 0), copyID);

    // A slot past the end grows the list and copies the default material.
    const int32_t grown = renderer->GetInstantiatedMaterial(2, 0);
    // Asking for slot 2 extends the one-slot list to three. Slot 1, which nobody asked for, is
    // created empty.
    EXPECT_EQ(renderer->GetMaterialCount(), 3);
    EXPECT_EQ(renderer->GetMaterial(2).instanceID, grown);
    EXPECT_EQ(renderer->GetMaterial(1).instanceID, 0);
    Material* fallbackCopy = PPtr<Material>(grown).Get();
    ASSERT_NE(fallbackCopy, nullptr);
    // It has to be a separate object, or editing it would change the default material for
    // everything that falls back on it.
    EXPECT_NE(fallbackCopy, Material::GetDefaultStandardMaterial());
    for (Material* material : {shared, copy, fallbackCopy})
        DestroyObjectWithChecks(material, true);
}

TEST_F(RendererTest, MaterialSlotBindingsParseTheSlotAndRefuseWhatIsNotOne)
{
    RendererAnimationBinding binding;
    AnimationBindingRecord out;
    // The second argument tells whether the curve carries object references. Slots hold materials,
    // so a float curve on the same path is refused. The attribute is the slot number.
    EXPECT_TRUE(binding.GenerateBinding("m_Materials.Array.data[2]", true, out));
    EXPECT_EQ(out.attribute, 2u);
    EXPECT_FALSE(binding.GenerateBinding("m_Materials.Array.data[2]", false, out));
    // Text that is not a number is accepted and parsed as slot 0.
    EXPECT_TRUE(binding.GenerateBinding("m_Materials.Array.data[x]", true, out));
    EXPECT_EQ(out.attribute, 0u);
    // Negative slots never bind (they would pass the count checks by wrapping).
    EXPECT_FALSE(binding.GenerateBinding("m_Materials.Array.data[-5]", true, out));
    EXPECT_FALSE(binding.GenerateBinding("m_Materials.Array.data[-1]", true, out));
    EXPECT_FALSE(binding.GenerateBinding("materials.Array.data[1]", true, out));
    EXPECT_FALSE(binding.GenerateBinding(nullptr, true, out));

    MeshRenderer* renderer = Add<MeshRenderer>(NewObject("slots"));
    renderer->SetMaterialCount(2);
    BoundAnimationValue bound;
    AnimationBindingRecord slot3;
    slot3.attribute = 3;
    // Binding succeeds although the renderer has two slots and the record asks for slot 3; the
    // result is the binding's value type. The range is checked on access instead: a write is
    // dropped and a read gives 0.
    EXPECT_EQ(binding.BindValue(*renderer, slot3, bound), 21);
    binding.SetObjectReferenceValue(bound, 99);
    EXPECT_EQ(binding.GetObjectReferenceValue(bound), 0);
    EXPECT_EQ(renderer->GetMaterial(1).instanceID, 0);
    // Points the existing binding at slot 1, which exists, so the same write now goes through. The
    // ID 99 is stored as given.
    bound.value = 1;
    binding.SetObjectReferenceValue(bound, 99);
    EXPECT_EQ(binding.GetObjectReferenceValue(bound), 99);
}

TEST_F(RendererTest, MaterialPropertyKeysAndTheirValues)
{
    RendererMaterialAnimationBinding binding;
    // Bits 28 and 29 hold the component's index, such as 2 for z and 3 for a. Bit 30 marks colour
    // letters as opposed to xyzw, and bit 31 marks a scalar without a component. For "_Color.a"
    // this gives 0x40000000 | 0x30000000 = 0x70000000. The lower 28 bits are left out of the
    // comparison.
    struct Case
    {
        const char* path;
        bool ok;
        uint32_t flags; // the expected bits 28-31
    } cases[] = {
        {"material._Color.a", true, 0x40000000u | (3u << 28)},
        {"material._Offset.z", true, 2u << 28},
        {"material._Glossiness", true, 0x80000000u},
        {"material._Color.q", false, 0},
        {"material._Color.rg", false, 0},
        {"materials._Color.r", false, 0},
    };
    for (const Case& c : cases)
    {
        AnimationBindingRecord out;
        EXPECT_EQ(binding.GenerateBinding(c.path, false, out), c.ok) << c.path;
        if (c.ok)
        {
            EXPECT_EQ(out.attribute & 0xF0000000u, c.flags) << c.path;
        }
    }
    AnimationBindingRecord reference;
    // The reverse of the slot binding: material properties are numbers, so an object-reference
    // curve is refused.
    EXPECT_FALSE(binding.GenerateBinding("material._Glossiness", true, reference));
    EXPECT_FALSE(binding.GenerateBinding(nullptr, false, reference));

    MeshRenderer* renderer = Add<MeshRenderer>(NewObject("animated"));
    // Slot 0 stays empty and the material goes into slot 1, so reading the colour has to pass over
    // a slot without a material.
    renderer->SetMaterialCount(2);
    Material* material = NewMaterial();
    FastPropertyName color("_Color");
    material->SetColor(color.index, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    renderer->SetMaterialAt(material->GetInstanceID(), 1);
    AnimationBindingRecord red;
    ASSERT_TRUE(binding.GenerateBinding("material._Color.r", false, red));
    BoundAnimationValue bound;
    EXPECT_EQ(binding.BindValue(*renderer, red, bound), 100002);
    // No property block yet: the first material that has the colour answers.
    EXPECT_FLOAT_EQ(binding.GetFloatValue(bound), 0.25f);
    // From this write on the read returns the animated 0.9 and no longer the material's 0.25.
    binding.SetFloatValue(bound, 0.9f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(bound), 0.9f);

    AnimationBindingRecord emissionBlue;
    ASSERT_TRUE(binding.GenerateBinding("material._EmissionColor.b", false, emissionBlue));
    BoundAnimationValue emission;
    binding.BindValue(*renderer, emissionBlue, emission);
    binding.SetFloatValue(emission, 0.5f);
    EXPECT_TRUE(g_Emission.empty()); // no realtime lightmap
    // An index of 0 counts as having a realtime lightmap. The earlier write of 0.5 is not sent
    // late: the list must hold one entry, the 0.6 written after this line.
    renderer->m_LightmapIndexDynamic = 0;
    binding.SetFloatValue(emission, 0.6f);
    ASSERT_EQ(g_Emission.size(), 1u);
    EXPECT_FLOAT_EQ(g_Emission[0], 0.6f);
    DestroyObjectWithChecks(material, true);
}

TEST_F(RendererTest, BothBindingsRegisterWithTheAnimationRegistryForEveryRenderer)
{
    struct RecordingRegistry : AnimationBindingRegistry
    {
        void RegisterBinding(int32_t classID, int32_t customType, AnimationPropertyBinding* binding) override
        {
            calls.push_back("register " + std::to_string(classID) + " " + std::to_string(customType));
            bindings.push_back(binding);
        }
        void UnregisterBinding(int32_t classID, int32_t customType) override
        {
            calls.push_back("unregister " + std::to_string(classID) + " " + std::to_string(customType));
        }
        std::vector<std::string> calls;
        std::vector<AnimationPropertyBinding*> bindings;
    } registry;
    // The start-up had no animation module: the class registered nothing then.
    SetAnimationBindingRegistry(&registry);
    RegisterRendererAnimationBindings();
    RegisterRendererAnimationBindings(); // once only
    // The numbers are the class ID and the custom type. The custom type need not equal the value
    // type: the second binding registers under 22 but reports 100002.
    ASSERT_EQ(registry.calls, (std::vector<std::string>{"register 25 21", "register 25 22"}));
    EXPECT_EQ(registry.bindings[0]->GetValueType(), 21);
    EXPECT_EQ(registry.bindings[1]->GetValueType(), 100002);

    // Through the registry's interface a slot curve swaps the material.
    MeshRenderer* renderer = Add<MeshRenderer>(NewObject("registered"));
    renderer->SetMaterialCount(1);
    AnimationBindingRecord record;
    ASSERT_TRUE(registry.bindings[0]->GenerateBinding("m_Materials.Array.data[0]", true, record));
    BoundAnimationValue bound;
    EXPECT_EQ(registry.bindings[0]->BindValue(*renderer, record, bound), 21);
    registry.bindings[0]->SetObjectReferenceValue(bound, 42);
    EXPECT_EQ(renderer->GetMaterial(0).instanceID, 42);
    EXPECT_STREQ(registry.bindings[0]->GetSerializedPropertyPath(record), "");

    // Unregistering has to come before the registry is cleared, or the calls would not reach the
    // recorder. The pointer must then be cleared because the registry is a local of this test.
    UnregisterRendererAnimationBindings();
    SetAnimationBindingRegistry(nullptr);
    EXPECT_EQ(registry.calls, (std::vector<std::string>{"register 25 21", "register 25 22",
                                                        "unregister 25 21", "unregister 25 22"}));
}

namespace
{
// A shader of one subshader with the given number of passes.
std::string ShaderWithPasses(const char* name, int passes)
{
    // Builds the text by repeating the pass block. Two passes give one SubShader holding two Pass
    // blocks, each with a vertex and a fragment program.
    std::string text = std::string("Shader \"") + name + "\" { SubShader {";
    for (int i = 0; i < passes; ++i)
        text += " Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } }";
    return text + " } }";
}
} // namespace

TEST_F(RendererTest, GraphicsSettingsChecksPassCountsAndRetargetsItsCachedMaterial)
{
    ScopedGraphicsCaps caps;
    RecordingGfxDevice device;
    ScopedCurrentGfxDevice current(&device);
    ReportCapture quiet; // text programs carry no program type
    // Entry 0 stays null so that a shader's index equals its number. Shader 1 gets one pass,
    // shaders 2 and 3 get two.
    Shader* shaders[4] = {nullptr};
    for (int number = 1; number <= 3; ++number)
    {
        shaders[number] = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
        const std::string name = "Tests/Passes" + std::to_string(number);
        shaders[number]->SetScript(EngineString(ShaderWithPasses(name.c_str(), number == 1 ? 1 : 2).c_str()));
    }
    // The log the graphics settings' material leaves: made once for one
    // shader with its hide flags, then pointed at another.
    Log log;
    auto shaderNumber = [&](const Shader* shader)
    {
        for (int number = 1; number <= 3; ++number)
            if (shaders[number] == shader)
                return std::to_string(number);
        return std::string("?");
    };

    GraphicsSettings* settings =
        static_cast<GraphicsSettings*>(CreateObjectOfClass(GraphicsSettings::kClassID));
    // Index 7 falls back to the entry of index 0, while index 1 has an entry of its own.
    EXPECT_EQ(&settings->GetBuiltinShaderSettings(7), &settings->GetBuiltinShaderSettings(0));
    EXPECT_NE(&settings->GetBuiltinShaderSettings(1), &settings->GetBuiltinShaderSettings(0));
    BuiltinShaderSettings& deferred = settings->GetBuiltinShaderSettings(0);
    // Passed by reference to each call: 0 means no material yet, and the function writes the ID of
    // the one it creates.
    int32_t material = 0;
    // No shader: nothing.
    settings->GetCustomPassMaterial(deferred, material, 2);
    EXPECT_EQ(material, 0);
    // A one-pass shader for a two-pass path: the error, every time, no material.
    deferred.m_Shader = ShaderReference(shaders[1]->GetInstanceID());
    for (int i = 0; i < 2; ++i)
    {
        // A fresh capture for each round, so the second call has to report the error again and
        // cannot pass on the first one's text.
        ReportCapture capture;
        settings->GetCustomPassMaterial(deferred, material, 2);
        EXPECT_TRUE(capture.Contains("This custom render path shader needs to have at least 2 passes."));
    }
    EXPECT_EQ(material, 0);
    deferred.m_Shader = ShaderReference(shaders[2]->GetInstanceID());
    settings->GetCustomPassMaterial(deferred, material, 2);
    Material* made = PPtr<Material>(material).Get();
    ASSERT_NE(made, nullptr);
    log.push_back("create " + shaderNumber(made->GetShader()) + " " + std::to_string(made->GetHideFlags()));
    // The ID from the previous call is passed in again, so the existing material must be kept and
    // given shader 3 instead of being replaced.
    deferred.m_Shader = ShaderReference(shaders[3]->GetInstanceID());
    settings->GetCustomPassMaterial(deferred, material, 2);
    log.push_back("retarget " + std::string(PPtr<Material>(material).Get() == made ? "it" : "another") +
                  " to " + shaderNumber(made->GetShader()));
    EXPECT_EQ(log, (Log{"create 2 61", "retarget it to 3"}));

    // Reset must bring the mode back to 1 but leave the assigned shader as it is.
    deferred.m_Mode = 0;
    settings->Reset();
    EXPECT_EQ(deferred.m_Mode, 1);
    EXPECT_EQ(deferred.m_Shader.instanceID, shaders[3]->GetInstanceID());
    // Users go before what they refer to: the settings, then the material, then the shaders.
    DestroyObjectWithChecks(settings, true);
    DestroyObjectWithChecks(made, true);
    for (int number = 1; number <= 3; ++number)
        DestroyObjectWithChecks(shaders[number], true);
}
} // namespace RendererTests
