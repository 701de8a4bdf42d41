/*
 * Duplicates game objects, components and assets and checks what the copy shares with its source
 * and what it owns. A game object is copied with its whole hierarchy: references that point inside
 * the copied set are redirected to the new objects, and those that point outside stay as they
 * were. Components are woken after the data and references are in place. The fixture builds a
 * small hierarchy with both kinds of reference, and the later tests cover single assets, placement
 * in the world and script behaviours.
 */
#include "LifetimeStandIns.h"
#include "SceneTest.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/CloneObject.h"
#include "runtime/scene/RectTransform.h"

namespace
{
class CloneTest : public SceneTest
{
protected:
    void TearDown() override
    {
        // The material sits on no game object, so the fixture keeps its ID and destroys it here
        // itself.
        DestroyObjectUnchecked(FindLiveObjectByInstanceID(m_MaterialID));
        SceneTest::TearDown();
    }

    // Player (renderer aiming at Gun) with the children Gun (renderer aiming at
    // Player, using the material) and Hat.
    GameObject& MakePlayer()
    {
        TestMaterial* material = static_cast<TestMaterial*>(CreateObjectOfClass(TestMaterial::kClassID));
        material->SetName("Steel");
        m_MaterialID = material->GetInstanceID();
        GameObject& player = *CreateGameObject("Player", "Transform", "MeshRenderer", nullptr);
        GameObject& gun = *CreateGameObject("Gun", "Transform", "MeshRenderer", nullptr);
        GameObject& hat = MakeObject("Hat");
        TransformOf(gun).SetParent(&TransformOf(player));
        TransformOf(hat).SetParent(&TransformOf(player));
        TransformOf(gun).SetLocalPosition(Vector3f(1, 2, 3));
        player.SetLayer(4);
        auto* playerRenderer = static_cast<TestRenderer*>(player.FindComponentExact(TestRenderer::kClassID));
        auto* gunRenderer = static_cast<TestRenderer*>(gun.FindComponentExact(TestRenderer::kClassID));
        // The two renderers aim at each other's game object, so one reference runs down the
        // hierarchy and one runs up. Whichever object is copied first, one target has no finished
        // copy yet. The material lies outside the hierarchy.
        playerRenderer->m_Target = PPtr<Object>(gun.GetInstanceID());
        gunRenderer->m_Target = PPtr<Object>(player.GetInstanceID());
        gunRenderer->m_Materials.push_back(PPtr<Object>(material->GetInstanceID()));
        // Set so that the copy test can see the flag dropped on the copy and kept on the source.
        gun.SetHideFlags(1);
        return player;
    }

    int32_t m_MaterialID = 0;
};

// Looks at direct children only and returns the first with that name, or null when there is none.
GameObject* ChildNamed(GameObject& parent, const char* name)
{
    Transform& transform = TransformOf(parent);
    for (int i = 0; i < transform.GetChildCount(); ++i)
        if (std::string(transform.GetChild(i)->GetGameObjectPtr()->GetName()) == name)
            return transform.GetChild(i)->GetGameObjectPtr();
    return nullptr;
}
} // namespace

TEST_F(CloneTest, AGameObjectIsCopiedWithItsHierarchyAndInnerReferencesRedirected)
{
    GameObject& player = MakePlayer();
    auto* copy = dynamic_cast<GameObject*>(DuplicateObject(&player));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &player);
    // Only the root's name gets the suffix; the children below keep theirs, which is why they can
    // be looked up by name in a copy.
    EXPECT_STREQ(copy->GetName(), "Player(Clone)");
    EXPECT_EQ(copy->GetLayer(), 4u);
    EXPECT_EQ(TransformOf(*copy).GetParent(), nullptr);
    ASSERT_EQ(TransformOf(*copy).GetChildCount(), 2);
    GameObject* gun = TransformOf(*copy).GetChild(0)->GetGameObjectPtr();
    GameObject* hat = TransformOf(*copy).GetChild(1)->GetGameObjectPtr();
    EXPECT_STREQ(gun->GetName(), "Gun");
    EXPECT_STREQ(hat->GetName(), "Hat");
    EXPECT_NE(gun, ChildNamed(player, "Gun"));
    EXPECT_EQ(TransformOf(*gun).GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(TransformOf(*gun).GetParent(), &TransformOf(*copy));

    auto* copyRenderer = static_cast<TestRenderer*>(copy->FindComponentExact(TestRenderer::kClassID));
    auto* gunRenderer = static_cast<TestRenderer*>(gun->FindComponentExact(TestRenderer::kClassID));
    // Both inner references now stay within the copy: its root aims at the copied Gun, and that
    // Gun back at the copied root. A target left on the source would still be a live object, so
    // the IDs are compared.
    EXPECT_EQ(copyRenderer->m_Target.GetInstanceID(), gun->GetInstanceID());
    EXPECT_EQ(gunRenderer->m_Target.GetInstanceID(), copy->GetInstanceID());
    ASSERT_EQ(gunRenderer->m_Materials.size(), 1u);
    EXPECT_EQ(gunRenderer->m_Materials[0].GetInstanceID(), m_MaterialID); // outside the copied set
    EXPECT_EQ(gunRenderer->GetGameObjectPtr(), gun);

    // Woken only once all data was in place, every copy without hide flags.
    ASSERT_EQ(gunRenderer->awakes.size(), 1u);
    // The renderer notes its target's ID at the moment it wakes. Finding the copied root's ID
    // there proves the redirection came before the wake-up, and the single entry proves it was
    // woken once.
    EXPECT_EQ(gunRenderer->awakes[0], std::make_pair(int(kAwakeFromLoadCopied), copy->GetInstanceID()));
    EXPECT_EQ(gun->GetHideFlags(), 0);
    EXPECT_EQ(ChildNamed(player, "Gun")->GetHideFlags(), 1);
    EXPECT_TRUE(copy->IsActive());
    EXPECT_TRUE(gun->IsActive());
}

// A component cannot stand without its game object, so the hierarchy is copied around it, and the
// call returns the copy's matching component instead of the game object.
TEST_F(CloneTest, CloningAComponentCopiesItsGameObjectAndRenamesIt)
{
    GameObject& player = MakePlayer();
    Object* copy = DuplicateObject(player.FindTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), Transform::kClassID);
    GameObject* copyObject = static_cast<Transform*>(copy)->GetGameObjectPtr();
    EXPECT_STREQ(copyObject->GetName(), "Player(Clone)");
    EXPECT_EQ(static_cast<Transform*>(copy)->GetChildCount(), 2);

    // The suffix is appended to whatever name the source has, so copying a copy gives it twice.
    Object* second = DuplicateObject(copyObject);
    EXPECT_STREQ(second->GetName(), "Player(Clone)(Clone)");
}

// The objects of one clone are copied one after another through the same
// blocks: each copy holds its own data whether a longer or a shorter one went
// before it.
TEST_F(CloneTest, EachObjectOfACloneKeepsItsOwnDataWhateverWasCopiedBeforeIt)
{
    TestMaterial* material = static_cast<TestMaterial*>(CreateObjectOfClass(TestMaterial::kClassID));
    m_MaterialID = material->GetInstanceID();
    // Material counts for the root, A and B. The first row shrinks from 200 to 0, the second grows
    // from 0 to 200, and the third goes up to 90 and down again, so data left over from a longer
    // neighbour or cut to a shorter one would give a wrong size.
    const size_t counts[][3] = {{200, 1, 0}, {0, 1, 200}, {3, 90, 2}};
    for (const auto& row : counts)
    {
        GameObject& root = *CreateGameObject("Root", "Transform", "MeshRenderer", nullptr);
        GameObject* parts[3] = {&root, CreateGameObject("A", "Transform", "MeshRenderer", nullptr),
                                CreateGameObject("B", "Transform", "MeshRenderer", nullptr)};
        TransformOf(*parts[1]).SetParent(&TransformOf(root));
        TransformOf(*parts[2]).SetParent(&TransformOf(root));
        for (int i = 0; i < 3; ++i)
        {
            auto* renderer = static_cast<TestRenderer*>(parts[i]->FindComponentExact(TestRenderer::kClassID));
            renderer->m_Materials.assign(row[i], PPtr<Object>(m_MaterialID));
            // B alone has a target; the root and A must come out with 0.
            renderer->m_Target = PPtr<Object>(i == 2 ? m_MaterialID : 0);
        }
        auto* copy = dynamic_cast<GameObject*>(DuplicateObject(&root));
        ASSERT_NE(copy, nullptr);
        GameObject* copies[3] = {copy, ChildNamed(*copy, "A"), ChildNamed(*copy, "B")};
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_NE(copies[i], nullptr);
            auto* renderer =
                static_cast<TestRenderer*>(copies[i]->FindComponentExact(TestRenderer::kClassID));
            ASSERT_NE(renderer, nullptr);
            EXPECT_EQ(renderer->m_Materials.size(), row[i]) << i;
            for (const PPtr<Object>& kept : renderer->m_Materials)
                EXPECT_EQ(kept.GetInstanceID(), m_MaterialID);
            EXPECT_EQ(renderer->m_Target.GetInstanceID(), i == 2 ? m_MaterialID : 0) << i;
        }
    }
}

TEST_F(CloneTest, AnAssetIsCopiedAlone)
{
    // Called for the material it makes, which Gun's renderer uses.
    GameObject& player = MakePlayer();
    (void)player;
    TestMaterial* material = static_cast<TestMaterial*>(FindLiveObjectByInstanceID(m_MaterialID));
    material->m_Shininess = 0.75f;
    Object* copy = DuplicateObject(material);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), TestMaterial::kClassID);
    EXPECT_STREQ(copy->GetName(), "Steel(Clone)");
    EXPECT_EQ(static_cast<TestMaterial*>(copy)->m_Shininess, 0.75f);
    // TearDown destroys the source material only, so the copy is removed here.
    DestroyObjectUnchecked(copy);
    // Copying null is allowed and gives null.
    EXPECT_EQ(DuplicateObject(nullptr), nullptr);
}

TEST_F(CloneTest, AnInstantiatedCopyIsPlacedInWorldSpace)
{
    GameObject& player = MakePlayer();
    Quaternionf turn = AxisAngleToQuaternion(Vector3f::yAxis, 0.5f);
    Object* copy = InstantiateObject(&player, Vector3f(10, 0, -4), turn);
    Transform& transform = TransformOf(*static_cast<GameObject*>(copy));
    // The copied root has no parent, so the world position asked for must come back exactly, while
    // the rotation is compared with a small tolerance.
    EXPECT_EQ(transform.GetPosition(), Vector3f(10, 0, -4));
    Quaternionf rotation = transform.GetRotation();
    // A turn about the y axis has zero x and z parts, so y and w carry all of it.
    EXPECT_NEAR(rotation.y, turn.y, 1e-6f);
    EXPECT_NEAR(rotation.w, turn.w, 1e-6f);
    EXPECT_STREQ(copy->GetName(), "Player(Clone)");
}

TEST_F(CloneTest, AScriptBehaviourCopyTakesItsSourcesScript)
{
    FakeLifetimeScripting scripting;
    FakeScriptClass tower{"", "Tower"};
    GameObject& holder = MakeObject("Holder");
    EngineString error;
    auto* script = static_cast<ScriptBehaviourStandIn*>(AddComponentByName(holder, "PravikBehaviour", error));
    // Written straight into the field, so the fake scripting logs no call for the source.
    script->scriptClass = AsScriptClass(tower);
    auto* copy = static_cast<GameObject*>(DuplicateObject(&holder));
    auto* copyScript =
        static_cast<ScriptBehaviourStandIn*>(copy->FindComponentExact(ClassID::kPravikBehaviour));
    ASSERT_NE(copyScript, nullptr);
    EXPECT_EQ(copyScript->scriptClass, AsScriptClass(tower));
    // One behaviour was copied, so the hook that carries the script over runs exactly once, and
    // nothing else reaches the scripting side.
    EXPECT_EQ(scripting.calls, Strings({"copy script"}));
}
