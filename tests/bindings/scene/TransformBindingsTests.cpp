#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>

#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/bindings/BindingCalls.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace
{
using GetVector = void (*)(ScriptingObjectPtr, Vector3f*);
using SetVector = void (*)(ScriptingObjectPtr, const Vector3f*);
using SetParentCall = void (*)(ScriptingObjectPtr, ScriptingObjectPtr, int32_t);
using GetObject = ScriptingObjectPtr (*)(ScriptingObjectPtr);

class TransformBindings : public BehaviourTest
{
protected:
    static ScriptingObjectPtr Wrap(GameObject& gameObject)
    {
        return ScriptingWrapperForObject(gameObject.FindTransform());
    }
};

void ExpectNear(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(TransformBindings, PositionsGoThroughTheParentsAndSetParentKeepsWhatItsFlagSays)
{
    auto getPosition =
        Resolve<GetVector>("TavroEngine.Transform::INTERNAL_get_position(TavroEngine.Vector3&)");
    auto setLocalPosition =
        Resolve<SetVector>("TavroEngine.Transform::INTERNAL_set_localPosition(TavroEngine.Vector3&)");
    auto getLocalPosition =
        Resolve<GetVector>("TavroEngine.Transform::INTERNAL_get_localPosition(TavroEngine.Vector3&)");
    auto setParent =
        Resolve<SetParentCall>("TavroEngine.Transform::SetParent(TavroEngine.Transform,System.Boolean)");
    auto getParent = Resolve<GetObject>("TavroEngine.Transform::get_parentInternal()");

    GameObject& parent = MakeGameObject("parent");
    GameObject& child = MakeGameObject("child");
    Vector3f offset(10, 0, 0), local(1, 2, 3);
    setLocalPosition(Wrap(parent), &offset);
    setLocalPosition(Wrap(child), &local);

    setParent(Wrap(child), Wrap(parent), 1); // the world position stays
    Vector3f world, stored;
    getPosition(Wrap(child), &world);
    getLocalPosition(Wrap(child), &stored);
    ExpectNear(world, Vector3f(1, 2, 3));
    ExpectNear(stored, Vector3f(-9, 2, 3));
    EXPECT_EQ(getParent(Wrap(child)), Wrap(parent));

    setParent(Wrap(child), nullptr, 1);
    EXPECT_EQ(getParent(Wrap(child)), nullptr);
    setParent(Wrap(child), Wrap(parent), 0); // the local values stay
    getLocalPosition(Wrap(child), &stored);
    getPosition(Wrap(child), &world);
    ExpectNear(stored, Vector3f(1, 2, 3));
    ExpectNear(world, Vector3f(11, 2, 3));
}

// The world pair in one write stores exactly what set_position then
// set_rotation store, under a moved, turned and scaled parent, an unturned
// one (the identity and a -0 look-alike) or none; the stored turn is the
// general product, normalised by its root.
TEST_F(TransformBindings, PositionAndRotationTogetherStoreWhatTheTwoSettersStore)
{
    using SetRotation = void (*)(ScriptingObjectPtr, const Quaternionf*);
    using SetBoth = void (*)(ScriptingObjectPtr, const Vector3f*, const Quaternionf*);
    auto setPosition =
        Resolve<SetVector>("TavroEngine.Transform::INTERNAL_set_position(TavroEngine.Vector3&)");
    auto setRotation =
        Resolve<SetRotation>("TavroEngine.Transform::INTERNAL_set_rotation(TavroEngine.Quaternion&)");
    auto setBoth = Resolve<SetBoth>("TavroEngine.Transform::INTERNAL_SetPositionAndRotation(TavroEngine."
                                    "Vector3&,TavroEngine.Quaternion&)");

    const Quaternionf parentTurns[] = {NormalizeSafeRotation(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f)),
                                       Quaternionf::identity, Quaternionf(0.0f, -0.0f, 0.0f, 1.0f)};
    const Quaternionf rotations[] = {
        Quaternionf(0.3f, -0.1f, 0.5f, 0.8f), // not normalized: both paths normalize it
        Quaternionf::identity, Quaternionf(-0.0f, 0.0f, 0.0f, 1.0f), Quaternionf(0.0f, 0.0f, 0.0f, -1.0f)};
    const Vector3f position(1.5f, -4, 9);
    auto bits = [](const Quaternionf& q)
    {
        return std::array<uint32_t, 4>{std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y),
                                       std::bit_cast<uint32_t>(q.z), std::bit_cast<uint32_t>(q.w)};
    };
    for (const Quaternionf& parentTurn : parentTurns)
        for (const Quaternionf& rotation : rotations)
            for (bool parented : {true, false})
            {
                SCOPED_TRACE(testing::Message()
                             << (parented ? "under a parent turned " : "a root, parent turned ")
                             << parentTurn.x << " " << parentTurn.y << " " << parentTurn.z << " "
                             << parentTurn.w << ", rotation " << rotation.x << " " << rotation.y << " "
                             << rotation.z << " " << rotation.w);
                GameObject& parent = MakeGameObject("parent");
                Transform& parentTransform = *parent.FindTransform();
                parentTransform.SetLocalPosition(Vector3f(3, -2, 7));
                parentTransform.SetLocalRotation(parentTurn);
                parentTransform.SetLocalScale(Vector3f(2, 0.5f, 3));
                GameObject& apart = MakeGameObject("apart");
                GameObject& together = MakeGameObject("together");
                if (parented)
                {
                    SetParent(apart, parent);
                    SetParent(together, parent);
                }
                setPosition(Wrap(apart), &position);
                setRotation(Wrap(apart), &rotation);
                setBoth(Wrap(together), &position, &rotation);
                const Transform& a = *apart.FindTransform();
                const Transform& t = *together.FindTransform();
                EXPECT_EQ(t.GetLocalPosition().x, a.GetLocalPosition().x);
                EXPECT_EQ(t.GetLocalPosition().y, a.GetLocalPosition().y);
                EXPECT_EQ(t.GetLocalPosition().z, a.GetLocalPosition().z);
                EXPECT_EQ(bits(t.GetLocalRotation()), bits(a.GetLocalRotation()));
                ExpectNear(t.GetPosition(), position);

                const Quaternionf product = parented ? Conjugate(parentTurn) * rotation : rotation;
                const float length = std::sqrt(product.x * product.x + product.y * product.y +
                                               product.z * product.z + product.w * product.w);
                // A stored turn equal to the new one (-0 is +0) stays as it is.
                EXPECT_TRUE(t.GetLocalRotation() == product / length);
            }
}

TEST_F(TransformBindings, ChildrenAreReachedByIndexAndPathWithinBounds)
{
    using GetChild = ScriptingObjectPtr (*)(ScriptingObjectPtr, int32_t);
    using Find = ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingStringPtr);
    using IsChildOf = int32_t (*)(ScriptingObjectPtr, ScriptingObjectPtr);
    auto getChild = Resolve<GetChild>("TavroEngine.Transform::GetChild(System.Int32)");
    auto find = Resolve<Find>("TavroEngine.Transform::Find(System.String)");
    auto isChildOf = Resolve<IsChildOf>("TavroEngine.Transform::IsChildOf(TavroEngine.Transform)");
    auto childCount = Resolve<int32_t (*)(ScriptingObjectPtr)>("TavroEngine.Transform::get_childCount()");
    auto firstSibling = Resolve<void (*)(ScriptingObjectPtr)>("TavroEngine.Transform::SetAsFirstSibling()");

    GameObject& root = MakeGameObject("root");
    GameObject& a = MakeGameObject("a");
    GameObject& b = MakeGameObject("b");
    GameObject& leaf = MakeGameObject("leaf");
    SetParent(a, root);
    SetParent(b, root);
    SetParent(leaf, b);
    EXPECT_EQ(childCount(Wrap(root)), 2);
    EXPECT_EQ(getChild(Wrap(root), 1), Wrap(b));
    EXPECT_EQ(Raised([&] { getChild(Wrap(root), 2); }), "TavroException: Transform child out of bounds");
    EXPECT_EQ(Raised([&] { getChild(Wrap(root), -1); }), "TavroException: Transform child out of bounds");

    EXPECT_EQ(find(Wrap(root), Text("b/leaf")), Wrap(leaf));
    EXPECT_EQ(find(Wrap(leaf), Text("")), Wrap(leaf));
    EXPECT_EQ(find(Wrap(leaf), nullptr), Wrap(leaf));
    EXPECT_EQ(find(Wrap(leaf), Text("..")), Wrap(b));
    EXPECT_EQ(find(Wrap(root), Text("c")), nullptr);

    EXPECT_EQ(isChildOf(Wrap(leaf), Wrap(root)), 1);
    EXPECT_EQ(isChildOf(Wrap(root), Wrap(root)), 1);
    EXPECT_EQ(isChildOf(Wrap(a), Wrap(b)), 0);
    EXPECT_EQ(Raised([&] { isChildOf(Wrap(a), nullptr); }), "NullReferenceException: ");

    firstSibling(Wrap(b));
    EXPECT_EQ(getChild(Wrap(root), 0), Wrap(b));
}

TEST_F(TransformBindings, RotationsScalesAndPointsRoundTrip)
{
    auto setEuler =
        Resolve<SetVector>("TavroEngine.Transform::INTERNAL_set_localEulerAngles(TavroEngine.Vector3&)");
    auto getEuler =
        Resolve<GetVector>("TavroEngine.Transform::INTERNAL_get_localEulerAngles(TavroEngine.Vector3&)");
    auto setScale =
        Resolve<SetVector>("TavroEngine.Transform::INTERNAL_set_localScale(TavroEngine.Vector3&)");
    using Convert = void (*)(ScriptingObjectPtr, const Vector3f*, Vector3f*);
    auto transformPoint = Resolve<Convert>(
        "TavroEngine.Transform::INTERNAL_CALL_TransformPoint(TavroEngine.Transform,TavroEngine.Vector3&,"
        "TavroEngine.Vector3&)");
    auto inversePoint = Resolve<Convert>("TavroEngine.Transform::INTERNAL_CALL_InverseTransformPoint("
                                         "TavroEngine.Transform,TavroEngine.Vector3&,"
                                         "TavroEngine.Vector3&)");
    auto direction = Resolve<Convert>(
        "TavroEngine.Transform::INTERNAL_CALL_TransformDirection(TavroEngine.Transform,TavroEngine.Vector3&,"
        "TavroEngine.Vector3&)");

    GameObject& object = MakeGameObject("object");
    Vector3f angles(0, 90, 0), scale(2, 2, 2);
    setEuler(Wrap(object), &angles);
    setScale(Wrap(object), &scale);
    Vector3f read;
    getEuler(Wrap(object), &read);
    ExpectNear(read, angles);

    Vector3f point(1, 0, 0), world, back;
    transformPoint(Wrap(object), &point, &world);
    ExpectNear(world, Vector3f(0, 0, -2));
    inversePoint(Wrap(object), &world, &back);
    ExpectNear(back, point);
    direction(Wrap(object), &point, &world);
    ExpectNear(world, Vector3f(0, 0, -1)); // rotation only

    EXPECT_EQ(Raised([&] { getEuler(nullptr, &read); }), "NullReferenceException: ");
}

TEST_F(TransformBindings, EveryRectTransformValueIsRegistered)
{
    for (const char* name :
         {"INTERNAL_get_rect(TavroEngine.Rect&)", "INTERNAL_get_anchorMin(TavroEngine.Vector2&)",
          "INTERNAL_set_anchorMax(TavroEngine.Vector2&)",
          "INTERNAL_get_anchoredPosition(TavroEngine.Vector2&)",
          "INTERNAL_set_sizeDelta(TavroEngine.Vector2&)", "INTERNAL_get_pivot(TavroEngine.Vector2&)"})
        EXPECT_NE(pravik_resolve_internal_call((std::string("TavroEngine.RectTransform::") + name).c_str()),
                  nullptr)
            << name;
}

} // namespace
