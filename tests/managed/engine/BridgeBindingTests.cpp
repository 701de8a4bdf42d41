// The wrappers against the bridge's registration: every binding of the
// library resolves, and the natives behind the value types do what their
// managed members promise. (The wrapper tests' never-registered name runs in
// the same program, so it fails here too, on every call.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "managed/engine/core/Binding.h"
#include "managed/engine/math/Gradient.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/RectOffset.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/color/Gradient.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "tests/managed/engine/TestHelpers.h"

namespace BridgeBindingTests
{
namespace
{
using namespace TavroEngine;

// Never registered: the wrapper tests' own failing binding.
constexpr std::string_view kUnregistered = "TavroEngine.Foo::Bar(System.Int32)";
using managed_tests::RaisedMessage;

// Bindings whose natives are not in the bridge yet (the asset loads of
// bundles, blits, audio, the animator's triggers
// and controller), and the physics, particle, immediate-mode GUI and web request ones, which
// their modules register (their own tests check them). Remove a row when its natives
// are in the bridge.
// clang-format off
constexpr std::string_view kAwaitingNatives[] = {
    "TavroEngine.Animator::ResetTriggerString",
    "TavroEngine.Animator::SetTriggerString",
    "TavroEngine.Animator::get_runtimeAnimatorController",
    "TavroEngine.AssetBundleRequest::",
    "TavroEngine.AudioClip::",
    "TavroEngine.AudioListener::",
    "TavroEngine.AudioSource::",
    "TavroEngine.BoxCollider::",
    "TavroEngine.BoxCollider2D::",
    "TavroEngine.CapsuleCollider::",
    "TavroEngine.CircleCollider2D::",
    "TavroEngine.Collider::",
    "TavroEngine.Collider2D::",
    "TavroEngine.EdgeCollider2D::",
    "TavroEngine.Event::",
    "TavroEngine.Font::",
    "TavroEngine.GUI::",
    "TavroEngine.GUIClip::",
    "TavroEngine.GUILayoutUtility::",
    "TavroEngine.GUISettings::",
    "TavroEngine.GUIStyle::",
    "TavroEngine.GUIStyleState::",
    "TavroEngine.GUIUtility::",
    "TavroEngine.Graphics::",
    "TavroEngine.MeshCollider::",
    "TavroEngine.ParticleAnimator::",
    "TavroEngine.ParticleEmitter::",
    "TavroEngine.ParticleSystem::",
    "TavroEngine.Physics::",
    "TavroEngine.Physics2D::",
    "TavroEngine.PolygonCollider2D::",
    "TavroEngine.Rigidbody::",
    "TavroEngine.Rigidbody2D::",
    "TavroEngine.SphereCollider::",
    "TavroEngine.WWW::",
    // The director's playables: the animation bindings register them (their
    // tests check them).
    "TavroEngine.Experimental.Director.Playable::",
    // The canvas and text modules': their bindings register them.
    "TavroEngine.Canvas::",
    "TavroEngine.CanvasGroup::",
    "TavroEngine.CanvasRenderer::",
    "TavroEngine.RectTransformUtility::",
    "TavroEngine.TextGenerator::",
    // The legacy networking layer's values and stream: the networking
    // module registers them.
    "TavroEngine.BitStream::",
    "TavroEngine.NetworkMessageInfo::",
    "TavroEngine.NetworkPlayer::",
    "TavroEngine.NetworkView::",
    "TavroEngine.NetworkViewID::",
    // The iOS shell's notifications, advertising, device and Game Center:
    // the shell registers them (platform-ios's tests check them).
    "TavroEngine.SocialPlatforms.GameCenter.",
    "TavroEngine.iOS.",
};
// clang-format on

bool AwaitsNatives(std::string_view name)
{
    for (std::string_view prefix : kAwaitingNatives)
    {
        if (name.starts_with(prefix))
            return true;
    }
    return false;
}

TEST(BridgeBindings, EveryWrapperOfTheEngineInterfaceResolves)
{
    int checked = 0;
    for (BindingSlot* slot = BindingSlot::First(); slot; slot = slot->Next())
    {
        std::string_view name = slot->GetFullName();
        if (!name.starts_with("TavroEngine.") || name == kUnregistered || AwaitsNatives(name))
            continue; // the tests' own wrappers
        EXPECT_NE(pravik_resolve_internal_call(slot->GetFullName()), nullptr) << name;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(BridgeBindings, EulerDegreesTurnAboutYThenXThenZFirst)
{
    Vector3 turned = Quaternion::FromEulerDegrees(0, 90, 0) * Vector3(1, 0, 0);
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.z, -1.0f, 1e-6f);

    // z acts first, then x, then y.
    Quaternion combined = Quaternion::FromEulerDegrees(30, 45, 60);
    Quaternion composed = Quaternion::FromEulerDegrees(0, 45, 0) * Quaternion::FromEulerDegrees(30, 0, 0) *
                          Quaternion::FromEulerDegrees(0, 0, 60);
    EXPECT_TRUE(combined == composed);
    Vector3 back = combined.get_eulerDegrees();
    EXPECT_NEAR(back.x, 30.0f, 1e-3f);
    EXPECT_NEAR(back.y, 45.0f, 1e-3f);
    EXPECT_NEAR(back.z, 60.0f, 1e-3f);

    EXPECT_TRUE(Quaternion::FromEulerDegrees(0, 0, 0).Equals(pravik::Box(Quaternion::get_identity())));
    Vector3 identityAngles = Quaternion::get_identity().get_eulerDegrees();
    EXPECT_TRUE(identityAngles.Equals(pravik::Box(Vector3(0, 0, 0))));
    // Too short to have a direction: the angles of the identity.
    EXPECT_TRUE(Quaternion(0, 0, 0, 0).get_eulerDegrees().Equals(pravik::Box(Vector3(0, 0, 0))));
    // Normalised first: a scaled rotation has the same angles.
    Vector3 scaled =
        Quaternion(combined.x * 3, combined.y * 3, combined.z * 3, combined.w * 3).get_eulerDegrees();
    EXPECT_NEAR(scaled.y, 45.0f, 1e-3f);
}

TEST(BridgeBindings, InverseIsTheConjugate)
{
    EXPECT_TRUE(Quaternion::Inverse(Quaternion(0, 0, 0, 2)).Equals(pravik::Box(Quaternion(0, 0, 0, 2))));
    EXPECT_TRUE(Quaternion::Inverse(Quaternion(1, -2, 3, 4)).Equals(pravik::Box(Quaternion(-1, 2, -3, 4))));
}

TEST(BridgeBindings, TranslationRotationScaleIsTheEnginesMatrix)
{
    Matrix4x4 moved = Matrix4x4::FromTranslationRotationScale(Vector3(1, 2, 3), Quaternion::get_identity(),
                                                              Vector3(1, 1, 1));
    EXPECT_EQ(moved.m03, 1.0f);
    EXPECT_EQ(moved.m13, 2.0f);
    EXPECT_EQ(moved.m23, 3.0f);
    EXPECT_EQ(moved.m33, 1.0f);

    Quaternion q = Quaternion::FromEulerDegrees(10, 20, 30);
    Matrix4x4 managed{};
    managed.SetFromTranslationRotationScale(Vector3(-4, 5, 6), q, Vector3(2, 0.5f, -1));
    Matrix4x4f native;
    native.SetTRS(Vector3f(-4, 5, 6), Quaternionf(q.x, q.y, q.z, q.w), Vector3f(2, 0.5f, -1));
    EXPECT_EQ(std::memcmp(&managed, &native, sizeof(native)), 0);
}

TEST(BridgeBindings, RectOffsetGrowsAndShrinksRectangles)
{
    auto* offset = pravik::New<RectOffset>();
    offset->set_left(2);
    offset->set_right(3);
    offset->set_top(4);
    offset->set_bottom(5);
    EXPECT_TRUE(offset->Add(Rect(10, 10, 100, 100)).Equals(pravik::Box(Rect(8, 6, 105, 109))));
    EXPECT_TRUE(offset->Remove(Rect(10, 10, 100, 100)).Equals(pravik::Box(Rect(12, 14, 95, 91))));
    EXPECT_TRUE(offset->Add(Rect(10, 10, 100, 50)).Equals(pravik::Box(Rect(8, 6, 105, 59))));
    EXPECT_EQ(offset->get_horizontal(), 5);
    EXPECT_EQ(offset->get_vertical(), 9);
    offset->set_right(2147483647); // managed int sums wrap
    EXPECT_EQ(offset->get_horizontal(), -2147483647);
    offset->set_right(3);
    EXPECT_EQ(offset->ToString()->ToUtf8(), "RectOffset(left 2, right 3, top 4, bottom 5)");
    offset->Finalize(); // as the collector would
    EXPECT_EQ(offset->m_Ptr.m_value, nullptr);
    offset->Cleanup(); // a second release frees nothing
}

TEST(BridgeBindings, RectOffsetOverAStylesRecordNeverFreesIt)
{
    int32_t record[4] = {1, 2, 3, 4}; // the style's own memory
    auto* style = pravik::New<pravik::Object>();
    auto* offset = pravik::New<RectOffset>(style, pravik::IntPtr{record});
    EXPECT_EQ(offset->get_bottom(), 4);
    offset->set_top(7);
    EXPECT_EQ(record[2], 7);
    offset->Finalize();
    EXPECT_EQ(offset->m_Ptr.m_value, record);
    EXPECT_EQ(record[0], 1);
    offset->m_Ptr.m_value = nullptr; // the stack record must not outlive this test in it
}

TEST(BridgeBindings, RectOffsetWithoutARecordRaisesGetRef)
{
    auto* offset = pravik::New<RectOffset>(nullptr, pravik::IntPtr{nullptr});
    EXPECT_EQ(RaisedMessage([&] { offset->get_left(); }, "NullReferenceException"), "GetRef");
    EXPECT_EQ(RaisedMessage([&] { offset->Add(Rect(0, 0, 1, 1)); }, "NullReferenceException"), "GetRef");
    offset->Cleanup(); // nothing to free, no exception
}

TEST(BridgeBindings, GradientOwnsADefaultEngineGradientUntilFinalised)
{
    auto* gradient = pravik::New<TavroEngine::Gradient>();
    auto* native = static_cast<::Gradient*>(gradient->m_Ptr.m_value);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->m_NumColorKeys, 2);
    EXPECT_EQ(native->m_NumAlphaKeys, 2);
    gradient->Finalize();
    EXPECT_EQ(gradient->m_Ptr.m_value, nullptr);
    gradient->Cleanup(); // a second release frees nothing
}

} // namespace
} // namespace BridgeBindingTests
