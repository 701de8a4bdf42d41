// The progress bar's three kinds of bar and its completion, the mask's quad
// and collider, and layouts: reshapes, pins, containers and the sizer.
#include <gtest/gtest.h>

#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/ui/px2dUILayout.h"
#include "game/toolkit2d/ui/px2dUIMask.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/rendering/Mesh.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ui/UISceneTest.h"

namespace ui_tests
{
namespace
{
using game::px2dUILayout;
using game::px2dUILayoutContainerSizer;
using game::px2dUILayoutMember;
using game::px2dUIMask;
using game::px2dUIProgressBar;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Compares each component within 1e-5, since the expected values pass through float sums and
// transforms that need not be exact.
void ExpectVector(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Adds nothing to the base fixture and only gives the tests a suite name. The last test stands in
// a second namespace block but in the same source file, so it can use this class too.
class UILayouts : public UISceneTest
{
};

TEST_F(UILayouts, ABarCompletesOnceUntilItDropsBelowOne)
{
    auto* bar = MakeGameObject("bar")->AddComponent<px2dUIProgressBar>();
    GameObject* fill = MakeGameObject("fill");
    bar->scaledBar = fill->get_transform();
    GameObject* target = MakeGameObject("target");
    target->AddComponent<MessageReceiver>();
    bar->completeTarget = target;
    bar->completeMessage = System::String::New("OnChange");
    int32_t completions = 0;
    struct Count
    {
        int32_t* count;
        void operator()() const { ++*count; }
    };
    bar->add_Completed(pravik::NewDelegate<System::Action>(Count{&completions}));
    // 1.5 is clamped to 1, which counts as complete and raises the first completion.
    bar->SetValue(1.5f);
    EXPECT_EQ(bar->get_Value(), 1.0f);
    // Already complete, so setting 1 again raises nothing. Only a value below 1, such as the 0.99
    // further down, makes the next 1 count again.
    bar->SetValue(1.0f);
    EXPECT_EQ(completions, 1);
    bar->SetValue(0.99f);
    bar->SetValue(1.0f);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(MessageReceiver::Joined(), "OnChange OnChange");
    // Clamped to 0, so the fill's x scale becomes 0 and not negative, which would mirror the bar.
    bar->SetValue(-3.0f);
    EXPECT_EQ(bar->get_Value(), 0.0f);
    EXPECT_EQ(fill->get_transform()->get_localScale().x, 0.0f);
    bar->SetValue(0.25f);
    // The value drives x only; y and z keep their scale of 1.
    ExpectVector(fill->get_transform()->get_localScale(), Vector3(0.25f, 1, 1));
}

TEST_F(UILayouts, ASlicedBarRunsFromItsEndBandsToItsFullWidthAndClippingComesFirst)
{
    // 1.0 x 0.4 units at 0.01 units a texel, insets 0.2 each side.
    auto* collection = sprite_tests::MakeCollection({sprite_tests::QuadRecord("bar", 1.0f, 0.4f)});
    auto* sliced = game::px2dBaseSprite::AttachSprite<game::px2dSlicedSprite>(
        sprite_tests::MakeDrawnObject("sliced"), collection, 0);
    // The sprite is 100 texels wide, so an inset of 0.2 is 20 texels on each side. The two end
    // bands together make the 40 that an empty bar measures.
    sliced->SetInsets(0.2f, 0.2f, 0.2f, 0.2f);
    sliced->SetDimensions(Vector2(200, 40));
    auto* bar = MakeGameObject("bar")->AddComponent<px2dUIProgressBar>();
    bar->slicedBar = sliced;
    bar->SetValue(0.5f);
    EXPECT_FLOAT_EQ(bar->emptySize.x, 40.0f);
    // The value runs between the empty width and the full width of 200: 40 + 0.5 x (200 - 40) =
    // 120. The height is not touched.
    EXPECT_FLOAT_EQ(sliced->GetDimensions().x, 120.0f);
    EXPECT_FLOAT_EQ(sliced->GetDimensions().y, 40.0f);

    auto* clipped = game::px2dBaseSprite::AttachSprite<game::px2dClippedSprite>(
        sprite_tests::MakeDrawnObject("clipped"), collection, 0);
    bar->clippedBar = clipped;
    // Both bars are assigned now. Had the sliced one been driven as well, 0.75 would have widened
    // it to 40 + 0.75 x 160 = 160.
    bar->SetValue(0.75f);
    EXPECT_FLOAT_EQ(clipped->GetClipMax().x, 0.75f);
    EXPECT_FLOAT_EQ(sliced->GetDimensions().x, 120.0f) << "only the clipped bar is driven";
}

TEST_F(UILayouts, TheDefaultMaskIsAUnitQuadOneUnitInFrontWithAThinCollider)
{
    GameObject* holder = sprite_tests::MakeDrawnObject("mask");
    auto* mask = holder->AddComponent<px2dUIMask>();
    mask->Rebuild();
    TavroEngine::Mesh* mesh = mask->MeshFilterComponent()->get_sharedMesh();
    ASSERT_NE(mesh, nullptr);
    pravik::Array<Vector3>* vertices = mesh->get_vertices();
    ASSERT_EQ(vertices->Length(), 4u);
    // Vertex 0 is the lower left corner and vertex 3 the upper right, so these two fix the quad's
    // extent and its depth.
    ExpectVector(vertices->Data()[0], Vector3(-0.5f, -0.5f, -1));
    ExpectVector(vertices->Data()[3], Vector3(0.5f, 0.5f, -1));
    EXPECT_EQ(static_cast<int32_t>(mesh->get_hideFlags()), 52);
    TavroEngine::BoxCollider* collider = mask->ColliderComponent();
    ASSERT_NE(collider, nullptr);
    // The collider's centre sits at the quad's depth of -1, not at the object's origin, so pointer
    // hits land where the mask is drawn.
    ExpectVector(collider->get_center(), Vector3(0, 0, -1));
    ExpectVector(collider->get_size(), Vector3(1, 1, 0.0002f));

    mask->makeCollider = false;
    // Turning the flag off is not enough by itself; the rebuild removes the collider made earlier.
    // No frame ends before the check, so the removal has to take effect at once.
    mask->Rebuild();
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(holder->GetComponent<TavroEngine::BoxCollider>()));
}

TEST_F(UILayouts, AResizedMaskKeepsTheEdgeThatDidNotMove)
{
    auto* mask = sprite_tests::MakeDrawnObject("mask")->AddComponent<px2dUIMask>();
    mask->size = Vector2(2, 2);
    // The arguments are the moves of the minimum and the maximum edges. The quad ran from -1 to 1
    // in x and now runs from -2 to 1: width 3, centre -0.5, right edge where it was.
    mask->ResizeBy(Vector3(-1, 0, 0), Vector3(0, 0, 0));
    EXPECT_EQ(mask->size.x, 3.0f);
    EXPECT_EQ(mask->size.y, 2.0f);
    ExpectVector(mask->get_transform()->get_position(), Vector3(-0.5f, 0, 0));
    // A corner anchor: the quad starts at the origin.
    mask->anchor = game::px2dSpriteAnchor::BottomLeft;
    mask->size = Vector2(0, 1); // no width: no division
    // A width of 0 gives no ratio to scale by, yet the right edge's move of 2 has to result in a
    // width of 2.
    mask->ResizeBy(Vector3(0, 0, 0), Vector3(2, 0, 0));
    EXPECT_EQ(mask->size.x, 2.0f);
    // With a bottom left anchor the origin lies on the left edge, which did not move, so the
    // position stays at -0.5 from the resize before.
    ExpectVector(mask->get_transform()->get_position(), Vector3(-0.5f, 0, 0));
    ExpectVector(mask->MeshFilterComponent()->get_sharedMesh()->get_vertices()->Data()[0], Vector3(0, 0, -1));
}

TEST_F(UILayouts, AReshapeKeepsTheOriginAtTheTopLeftCorner)
{
    auto* layout = MakeGameObject("layout")->AddComponent<px2dUILayout>();
    std::vector<Vector3> deltas;
    struct Keep
    {
        std::vector<Vector3>* deltas;
        void operator()(Vector3 a, Vector3 b) const
        {
            deltas->push_back(a);
            deltas->push_back(b);
        }
    };
    layout->add_Reshaped(pravik::NewDelegate<game::px2dUIReshapeHandler>(Keep{&deltas}));
    // A new layout covers 0 to 1 in x and -1 to 0 in y. The moves make that -1 to 2 and -2 to 1,
    // so the top left corner, and with it the origin, goes to (-1, 1). Measured from there the 3 x
    // 3 area has its minimum at (0, -3) and its maximum at (3, 0).
    layout->Reshape(Vector3(-1, -1, 0), Vector3(1, 1, 0), true);
    ExpectVector(layout->get_transform()->get_position(), Vector3(-1, 1, 0));
    ExpectVector(layout->localMin, Vector3(0, -3, 0));
    ExpectVector(layout->localMax, Vector3(3, 0, 0));
    // The handler stores both moves of an event, so two entries mean that Reshaped was raised
    // once.
    ASSERT_EQ(deltas.size(), 2u);
    ExpectVector(deltas[1], Vector3(1, 1, 0));
    ExpectVector(layout->WorldMin(), Vector3(-1, -2, 0));
}

// A member pinned to one edge moves by what that edge moved. Pinned to both it moves by the mean,
// (-2 + 2) / 2 = 0, and pinned to neither it stays in place in the world, even though the layout's
// origin, its parent, has moved left.
TEST_F(UILayouts, PlainMembersFollowTheEdgesTheyArePinnedTo)
{
    auto* layout = MakeGameObject("layout")->AddComponent<px2dUILayout>();
    struct Case
    {
        bool left, right;
        float expectedX;
    } cases[] = {{true, false, -2.0f}, {true, true, 0.0f}, {false, true, 2.0f}, {false, false, 0.0f}};
    for (const Case& c : cases)
    {
        // Each reshape moves the layout and changes its bounds, so every case begins by restoring
        // the origin and the unit area.
        layout->get_transform()->set_position(Vector3(0, 0, 0));
        layout->localMin = Vector3(0, -1, 0);
        layout->localMax = Vector3(1, 0, 0);
        layout->members->Clear();
        GameObject* child = MakeGameObject("child", layout->get_gameObject());
        auto* member = pravik::New<px2dUILayoutMember>();
        member->target = child;
        member->pinLeft = c.left;
        member->pinRight = c.right;
        layout->members->Add(member);
        // The left edge moves by -2 in every case. The right edge moves by 2 in the cases pinned
        // right and stays in the others.
        layout->Reshape(Vector3(-2, 0, 0), Vector3(c.right && c.left ? 2.0f : (c.right ? 2.0f : 0.0f), 0, 0),
                        true);
        EXPECT_NEAR(child->get_transform()->get_position().x, c.expectedX, 1e-5f) << c.left << c.right;
        // Removed at once, so that the next case finds the layout with only its own child.
        TavroEngine::Object::DestroyImmediate(child);
    }
}

TEST_F(UILayouts, ASizerSharesTheLengthOutByFixedPercentageAndWeight)
{
    GameObject* holder = MakeGameObject("sizer");
    auto* sizer = holder->AddComponent<px2dUILayoutContainerSizer>();
    // 10 units long downwards and 4 wide. Two gaps of 1 between three rows leave 8 units to share
    // out.
    sizer->localMin = Vector3(0, -10, 0);
    sizer->localMax = Vector3(4, 0, 0);
    sizer->gap = 1.0f;
    px2dUILayout* rows[3];
    for (int i = 0; i < 3; ++i)
    {
        rows[i] = MakeGameObject("row")->AddComponent<px2dUILayout>();
        // Adding a member lays the container out again, so the sizes below are right without a
        // call to Relayout.
        sizer->AddMember(rows[i], pravik::New<px2dUILayoutMember>());
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rows[i]->localMax.y - rows[i]->localMin.y, 8.0f / 3.0f, 1e-5f) << i;
    // The content includes the gaps: 3 x 8/3 + 2 = 10, the sizer's full length.
    EXPECT_NEAR(sizer->ContentSize().y, 10.0f, 1e-5f);
    EXPECT_NEAR(rows[1]->WorldMax().y, -(8.0f / 3.0f + 1.0f), 1e-5f) << "below the first row and the gap";
    EXPECT_NEAR(rows[2]->localMax.x - rows[2]->localMin.x, 4.0f, 1e-5f) << "stretched across";

    // Half of the available length to the first; the others share the rest.
    sizer->members->get_Item(0)->sharePercent = 50.0f;
    // Changing a member's fields does not lay anything out, so this call is needed. The percentage
    // is taken from the 8 units left after the gaps, giving 4, not from the full 10, which would
    // give 5. The other two share the remaining 4 equally.
    sizer->Relayout();
    EXPECT_NEAR(rows[0]->localMax.y - rows[0]->localMin.y, 4.0f, 1e-5f);
    EXPECT_NEAR(rows[1]->localMax.y - rows[1]->localMin.y, 2.0f, 1e-5f);
    // Weights summing to nothing: those members get nothing.
    sizer->members->get_Item(1)->shareWeight = 0.0f;
    sizer->members->get_Item(2)->shareWeight = 0.0f;
    // The weights now add up to 0, and sharing by weight must not divide by that sum. A NaN would
    // spread into the rows' bounds, hence the isnan check.
    sizer->Relayout();
    EXPECT_NEAR(rows[1]->localMax.y - rows[1]->localMin.y, 0.0f, 1e-5f);
    EXPECT_FALSE(std::isnan(rows[2]->localMin.y));

    // A layout that is no member: nothing removed, laid out again.
    auto* stranger = MakeGameObject("stranger")->AddComponent<px2dUILayout>();
    int32_t changes = 0;
    struct Count
    {
        int32_t* count;
        void operator()() const { ++*count; }
    };
    sizer->add_ContentChanged(pravik::NewDelegate<System::Action>(Count{&changes}));
    // The member count stays at 3, but the layout pass still runs and raises ContentChanged once.
    sizer->RemoveMember(stranger);
    EXPECT_EQ(sizer->MemberCount(), 3);
    EXPECT_EQ(changes, 1);
    sizer->RemoveMember(rows[0]);
    EXPECT_EQ(sizer->MemberCount(), 2);
    // Members are parented to the sizer while they belong to it, so removing one also has to
    // detach it.
    EXPECT_EQ(rows[0]->get_transform()->get_parent(), nullptr);
}

TEST_F(UILayouts, AMaskMemberIsResizedWithTheLayout)
{
    auto* layout = MakeGameObject("window")->AddComponent<px2dUILayout>();
    GameObject* maskHolder = sprite_tests::MakeDrawnObject("mask");
    maskHolder->get_transform()->set_parent(layout->get_transform());
    auto* mask = maskHolder->AddComponent<px2dUIMask>();
    mask->anchor = game::px2dSpriteAnchor::TopLeft;
    auto* member = pravik::New<px2dUILayoutMember>();
    member->target = maskHolder;
    // Naming the mask beside the target has it resized, where a plain member would only be moved.
    member->mask = mask;
    member->pinLeft = member->pinRight = member->pinTop = member->pinBottom = true;
    layout->members->Add(member);
    // Mask and layout both start as unit squares from the same top left corner. Pinned on all
    // sides, the mask takes over both edge moves: width 1 + 2 = 3, height 1 + 1 = 2.
    layout->Reshape(Vector3(0, -1, 0), Vector3(2, 0, 0), true);
    EXPECT_NEAR(mask->size.x, 3.0f, 1e-5f);
    EXPECT_NEAR(mask->size.y, 2.0f, 1e-5f);
}

} // namespace
} // namespace ui_tests

namespace ui_tests
{
namespace
{
TEST_F(UILayouts, ALayoutFitsItsBoxColliderAndKeepsItFitted)
{
    GameObject* holder = MakeGameObject("panel");
    holder->get_transform()->set_position(Vector3(1, 1, 0));
    auto* box = holder->AddComponent<TavroEngine::BoxCollider>();
    box->set_size(Vector3(4, 2, 0.2f));
    auto* layout = holder->AddComponent<px2dUILayout>();
    // The box is centred on (1, 1, 0) with size (4, 2, 0.2), so the layout's bounds have to become
    // -1 to 3 in x, 0 to 2 in y and -0.1 to 0.1 in z.
    layout->FitToCollider();
    EXPECT_TRUE(layout->fitColliderToBounds);
    ExpectVector(layout->WorldMin(), Vector3(-1, 0, -0.1f));
    ExpectVector(layout->WorldMax(), Vector3(3, 2, 0.1f));
    ExpectVector(box->get_bounds().get_center(), Vector3(1, 1, 0)); // the box stays where it was
    // FitToCollider has switched fitColliderToBounds on, so the box now follows the layout without
    // another call: the right edge goes from 3 to 5 and the width from 4 to 6.
    layout->Reshape(Vector3(0, 0, 0), Vector3(2, 0, 0), true);
    ExpectVector(box->get_size(), Vector3(6, 2, 0.2f));
    ExpectVector(box->get_bounds().get_max(), Vector3(5, 2, 0.1f));
}
} // namespace
} // namespace ui_tests
