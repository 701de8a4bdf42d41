/*
 * Adds components to game objects by class name and checks the component returned, the slots on
 * the object and the exact refusal text. A success gives back the component, after a required
 * class that was missing has been added. A refusal gives back null, fills the error string and
 * leaves the component count alone. The last test reads the requirement and conflict tables by
 * class ID, without making an object.
 */
#include "SceneTest.h"
#include "StandIns.h"

#include <algorithm>

#include "runtime/scene/AddComponent.h"
#include "runtime/scene/ComponentRequirements.h"
#include "runtime/scene/RectTransform.h"

using AddComponentTest = SceneTest;

// The swap comes from the Canvas requiring a RectTransform; the replacement must keep the old
// transform's slot, parent links and position.
TEST_F(AddComponentTest, CanvasTurnsThePlainTransformIntoARectTransform)
{
    GameObject& go = MakeRecordedObject("UI");
    GameObject& child = MakeObject("Child");
    Transform& plain = TransformOf(go);
    TransformOf(child).SetParent(&plain);
    // Three different values show where each part ends up: x and y become the anchored position
    // (3, 4), and z stays in the local position as 5.
    plain.SetLocalPosition(Vector3f(3, 4, 5));
    // The ID is read now because the add destroys the plain transform; afterwards the pointer must
    // not be used, and the lookup by ID gives null.
    int32_t plainID = plain.GetInstanceID();

    EngineString error;
    Component* canvas = AddComponentByName(go, "Canvas", error);
    ASSERT_NE(canvas, nullptr) << error;
    EXPECT_EQ(canvas->GetClassID(), CanvasStandIn::kClassID);
    ASSERT_EQ(go.GetComponentCount(), 3);
    EXPECT_EQ(go.GetComponentClassIDAt(0), RectTransform::kClassID);
    EXPECT_EQ(go.GetComponentAt(2), canvas);
    EXPECT_EQ(FindLiveObjectByInstanceID(plainID), nullptr);
    RectTransform* rect = static_cast<RectTransform*>(go.GetComponentAt(0));
    EXPECT_EQ(rect->GetChildCount(), 1);
    // The child must point at the new transform, since a link to the old one would dangle.
    EXPECT_EQ(TransformOf(child).GetParent(), rect);
    EXPECT_EQ(rect->GetLocalPosition().z, 5.0f);
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(3, 4));
    EXPECT_EQ(go.FindTransform(), rect);
    EXPECT_TRUE(rect->GetSendChangedMessages());
}

TEST_F(AddComponentTest, RefusalsNameTheRule)
{
    struct Case
    {
        const char* existing;
        const char* added;
        const char* message;
    };
    // A null existing class leaves the object with what MakeObject gave it, which includes a
    // Transform, so the first row already collides. The rows mixing 3D and 2D physics come in both
    // orders, because a conflict must be found whichever side was there first.
    const Case cases[] = {
        {nullptr, "Transform",
         "Can't add component 'Transform' to X because such a component is already added to the game "
         "object!"},
        {"SpriteRenderer", "MeshFilter",
         "Can't add component 'MeshFilter' to X because it conflicts with the existing 'SpriteRenderer' "
         "derived component!"},
        {"Rigidbody", "Rigidbody2D",
         "Can't add component 'Rigidbody2D' to X because it conflicts with the existing 'Rigidbody' derived "
         "component!"},
        {"BoxCollider2D", "Rigidbody",
         "Can't add component 'Rigidbody' to X because it conflicts with the existing 'BoxCollider2D' "
         "derived component!"},
        {"Rigidbody", "CircleCollider2D",
         "Can't add component 'CircleCollider2D' to X because it conflicts with the existing 'Rigidbody' "
         "derived component!"},
        {"Camera", "Camera",
         "Can't add component 'Camera' to X because such a component is already added to the game object!"},
        {nullptr, "Collider",
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is "
         "derived from 'Collider' instead."},
        {nullptr, "GameObject", "Can't add component because 'GameObject' is not derived from Component."},
        {nullptr, "NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
    };
    for (const Case& c : cases)
    {
        GameObject& go = MakeObject("X");
        EngineString error;
        if (c.existing != nullptr)
        {
            ASSERT_NE(AddComponentByName(go, c.existing, error), nullptr) << error;
        }
        // Counted after the existing component and its requirements went in, so a refused add that
        // left a required component behind would change the number.
        int before = go.GetComponentCount();
        error.clear();
        EXPECT_EQ(AddComponentByName(go, c.added, error), nullptr) << c.added;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(go.GetComponentCount(), before);
    }
}

TEST_F(AddComponentTest, AllowedAdditions)
{
    GameObject& go = MakeObject("X");
    EngineString error;
    EXPECT_NE(AddComponentByName(go, "AudioSource", error), nullptr);
    // A name with its namespace in front finds the same class, and both sources then count towards
    // the 2 below.
    EXPECT_NE(AddComponentByName(go, "TavroEngine.AudioSource", error), nullptr) << error;
    EXPECT_EQ(go.CountComponentsDerivedFrom(AudioSourceStandIn::kClassID), 2);
    EXPECT_TRUE(AllowsMultipleInstances(82));
    EXPECT_FALSE(AllowsMultipleInstances(20));

    // A required class that is missing is added first.
    GameObject* bare = CreateGameObject("Bare", nullptr);
    // The object starts with no components at all, so the Transform the Camera requires takes slot
    // 0 and the Camera slot 1.
    Component* camera = AddComponentByName(*bare, "Camera", error);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(bare->GetComponentClassIDAt(0), Transform::kClassID);
    EXPECT_EQ(bare->GetComponentAt(1), camera);

    // The second Transform is refused by production itself when the check passes it.
    EngineString direct;
    EXPECT_EQ(ProduceAndAttachComponent(go, Transform::kClassID, nullptr, nullptr, direct), nullptr);
    EXPECT_EQ(direct, "Can't add a Transform component because one is already added.");
}

TEST_F(AddComponentTest, AnObjectBeingDestroyedTakesNoComponent)
{
    GameObject* go = CreateGameObject("G", nullptr);
    go->MarkBeingDestroyed();
    EngineString error;
    EXPECT_EQ(AddComponentByName(*go, "MeshFilter", error), nullptr);
    EXPECT_EQ(error, "Can't add component to object that is being destroyed.");
}

TEST_F(AddComponentTest, TablesBindDerivedClasses)
{
    struct Case
    {
        int32_t classID;
        int32_t required;
    };
    // MeshRenderer and SpriteRenderer inherit Renderer's Transform requirement;
    // GUILayer and FlareLayer need a Camera; Canvas a RectTransform.
    const Case cases[] = {{23, 4}, {212, 4}, {137, 4}, {92, 20}, {124, 20}, {223, 224}, {58, 4}, {64, 4}};
    // The search accepts further entries in a list, so a class may gain requirements without
    // breaking its row.
    for (const Case& c : cases)
    {
        const dynamic_array<int32_t>& required = GetRequiredComponents(c.classID);
        EXPECT_NE(std::find(required.begin(), required.end(), c.required), required.end()) << c.classID;
    }
    // Transform requires nothing, so following requirements ends there.
    EXPECT_TRUE(GetRequiredComponents(4).empty());
    const dynamic_array<int32_t>& conflicts = GetConflictingComponents(61);
    EXPECT_NE(std::find(conflicts.begin(), conflicts.end(), 54), conflicts.end());
    for (int32_t classID : {33, 212, 54, 50, 102})
    {
        const dynamic_array<int32_t>& list = GetRequiredComponents(classID);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    }
}
