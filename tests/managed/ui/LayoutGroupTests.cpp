// Layout groups, layout elements and the two fitters on real rect
// transforms, laid out through the layout rebuild: rows and columns sharing
// their space, grids from each corner, exclusion, priorities and fitting.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/layout/AspectRatioFitter.h"
#include "managed/ui/layout/ContentSizeFitter.h"
#include "managed/ui/layout/GridLayoutGroup.h"
#include "managed/ui/layout/LayoutElement.h"
#include "managed/ui/layout/LayoutMeasure.h"
#include "managed/ui/layout/LayoutRebuildRequest.h"
#include "managed/ui/layout/LinearLayoutGroup.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace LayoutGroupTests
{

// A priority-0 source with a fixed preferred width, as a text would be.
class Reported final : public TavroEngine::EventSystems::UIComponentBase,
                       public TavroEngine::UI::ILayoutSizeSource
{
    PRAVIK_OBJECT(Reported, TavroEngine::EventSystems::UIComponentBase)
public:
    // Nothing to gather beforehand: the sizes below are constants, so both measuring passes can
    // stay empty.
    void MeasureHorizontalInput() override {}
    void MeasureVerticalInput() override {}
    float MinimumWidth() override { return 0.0f; }
    float PreferredWidth() override { return 150.0f; }
    // A negative size stands for no opinion. The priority test shows this for widths, where a
    // layout element holding -1 lets the 150 above through.
    float FlexibleWidth() override { return -1.0f; }
    float MinimumHeight() override { return 0.0f; }
    float PreferredHeight() override { return 30.0f; }
    float FlexibleHeight() override { return -1.0f; }
    // A layout element left at its own priority outranks this, so its value replaces 150 even when
    // it is smaller.
    int32_t LayoutPriority() override { return 0; }
};
namespace
{
// The class definition below takes its interfaces from this array, so the interface has to be
// named here as well as in the C++ base list.
const pravik::ClassGetter kReportedInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::ILayoutSizeSource>};
}
PRAVIK_DEFINE_CLASS(Reported, {.image = "Tests.dll",
                               .nameSpace = "LayoutGroupTests",
                               .name = "Reported",
                               .interfaces = kReportedInterfaces});

namespace
{
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::TextAnchor;
using TavroEngine::Vector2;
using namespace TavroEngine::UI;

// An edge pair and a size, with top counted downwards from the parent's top edge, so a child
// overflowing upwards has a negative top.
struct Placed
{
    float left, top, width, height;
};

// Fixture that builds rect transforms in a scene and remembers each one for destruction. The tests
// share one layout queue, so those that count requests clear it just before the step they measure.
class LayoutGroups : public SceneTest
{
protected:
    void SetUp() override
    {
        // The scene comes up first. The queue belongs to a singleton that outlives a single test,
        // so requests left in it would otherwise be counted here.
        SceneTest::SetUp();
        Queue()->Clear();
    }
    void TearDown() override
    {
        // Emptied before the objects go, so that no request made by the test still waits on a
        // destroyed transform.
        Queue()->Clear();
        // Newest first, which takes children before the parents they were made under. The check
        // skips objects already destroyed, as the grid test does with its child.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        SceneTest::TearDown();
    }
    static CanvasRebuildRegistry::Queue* Queue()
    {
        return CanvasRebuildRegistry::get_instance()->m_LayoutQueue;
    }

    // Makes a game object with a rect transform and hands back the transform. The fixture keeps
    // the object itself, and TearDown destroys it. With both anchors on one point, as on a new
    // rect, the size given is the actual size.
    RectTransform* MakeRect(const char* name, RectTransform* parent = nullptr, Vector2 size = Vector2(0, 0))
    {
        auto* types = pravik::Array<System::Type*>::New(1);
        // Asking for the rect transform at construction makes it the object's transform, which the
        // cast further down relies on.
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made = pravik::New<GameObject>(System::String::New(name), types);
        // Passing false keeps the local values as they are instead of recomputing them to hold the
        // world position.
        if (parent != nullptr)
            made->get_transform()->SetParent(parent, false);
        m_Made.push_back(made);
        auto* rect = pravik::As<RectTransform>(made->get_transform());
        rect->set_sizeDelta(size);
        return rect;
    }
    // A child whose sizes a layout element gives.
    LayoutElement* MakeChild(RectTransform* parent, float minimum, float preferred, float flexible)
    {
        // The same three numbers go to both axes, so a test can read a child's width or height
        // against one set of values. The child starts at size 0, and any size it has later comes
        // from the group.
        auto* element = MakeRect("child", parent)->get_gameObject()->AddComponent<LayoutElement>();
        element->set_minimumWidth(minimum);
        element->set_preferredWidth(preferred);
        element->set_flexibleWidth(flexible);
        element->set_minimumHeight(minimum);
        element->set_preferredHeight(preferred);
        element->set_flexibleHeight(flexible);
        return element;
    }
    // Edges from the parent's left and top, as the groups place them.
    static Placed PlacedOf(TavroEngine::Component* component)
    {
        auto* rect = pravik::As<RectTransform>(component->get_transform());
        const Vector2 position = rect->get_anchoredPosition();
        const Vector2 size = rect->get_sizeDelta();
        const Vector2 pivot = rect->get_pivot();
        return {position.x - size.x * pivot.x, -(position.y + size.y * (1.0f - pivot.y)), size.x, size.y};
    }

    std::vector<GameObject*> m_Made;
};

TEST_F(LayoutGroups, AHorizontalGroupShrinksTowardsMinimumsAndAlignsOnlyWhatFits)
{
    struct Case
    {
        float width;
        TextAnchor alignment;
        bool expand;
        float firstLeft, secondLeft, childWidth;
    };
    // Padding takes 20 and spacing 10. At 300 wide the preferred 230 leaves 70, so centring shifts
    // the row by 35 to 45. At 180 the row is halfway between 130 and 230, so each child is halfway
    // between 50 and 100, at 75. At 100 the children stop at their minimum of 50. With expansion
    // the spare 70 is split, giving 100 + 35 = 135 each.
    const Case cases[] = {
        {300.0f, TextAnchor::UpperLeft, false, 10.0f, 120.0f, 100.0f},
        {300.0f, TextAnchor::UpperCenter, false, 45.0f, 155.0f, 100.0f},
        {180.0f, TextAnchor::UpperLeft, false, 10.0f, 95.0f, 75.0f},
        {100.0f, TextAnchor::UpperLeft, false, 10.0f, 70.0f, 50.0f},    // overflows
        {300.0f, TextAnchor::UpperCenter, true, 10.0f, 155.0f, 135.0f}, // flexible: no alignment
    };
    for (const Case& c : cases)
    {
        // A fresh row for each case, so no child or setting carries over from the one before.
        RectTransform* root = MakeRect("row", nullptr, Vector2(c.width, 80.0f));
        auto* group = root->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
        group->get_padding()->set_left(10);
        group->get_padding()->set_right(10);
        group->set_spacing(10.0f);
        group->set_expandChildWidth(c.expand);
        group->set_childAlignment(c.alignment);
        LayoutElement* first = MakeChild(root, 50.0f, 100.0f, 0.0f);
        LayoutElement* second = MakeChild(root, 50.0f, 100.0f, 0.0f);
        // Runs the whole layout before returning, so the sizes and places can be read straight
        // after it.
        LayoutRebuildRequest::RebuildLayoutNow(root);

        SCOPED_TRACE(testing::Message() << "width " << c.width << " alignment " << int(c.alignment));
        // Padding 10 + 10, spacing 10 and two children: 30 + 2 * 50 = 130 at least, and 30 + 2 *
        // 100 = 230 preferred. Neither depends on the row's own width.
        EXPECT_EQ(group->MinimumWidth(), 130.0f);
        EXPECT_EQ(group->PreferredWidth(), 230.0f);
        // Expansion counts a child with flexible 0 as 1, so two children add up to 2.
        EXPECT_EQ(group->FlexibleWidth(), c.expand ? 2.0f : 0.0f);
        EXPECT_FLOAT_EQ(PlacedOf(first).left, c.firstLeft);
        EXPECT_FLOAT_EQ(PlacedOf(second).left, c.secondLeft);
        EXPECT_FLOAT_EQ(PlacedOf(first).width, c.childWidth);
        EXPECT_FLOAT_EQ(PlacedOf(second).width, c.childWidth);
    }
}

TEST_F(LayoutGroups, TheCrossAxisFillsWithFlexibleChildrenAndNeverGoesBelowTheMinimum)
{
    struct Case
    {
        float minimum, preferred, flexible, height;
    };
    // The row is 80 high. Without flexibility the child stays at its preferred 40, with it the
    // child fills 80, and a minimum of 100 holds although it is more than the row has.
    const Case cases[] = {
        {20.0f, 40.0f, 0.0f, 40.0f}, {20.0f, 40.0f, 1.0f, 80.0f}, {100.0f, 100.0f, 0.0f, 100.0f}};
    for (const Case& c : cases)
    {
        RectTransform* root = MakeRect("row", nullptr, Vector2(300.0f, 80.0f));
        auto* group = root->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
        // Left on, expansion would make the first child flexible too, and it would fill 80 instead
        // of staying at 40.
        group->set_expandChildHeight(false);
        group->set_childAlignment(TextAnchor::MiddleLeft);
        LayoutElement* child = MakeChild(root, c.minimum, c.preferred, c.flexible);
        LayoutRebuildRequest::RebuildLayoutNow(root);
        EXPECT_FLOAT_EQ(PlacedOf(child).height, c.height);
        // For the 100 high child this is (80 - 100) * 0.5 = -10, so 10 stick out above and 10
        // below.
        EXPECT_FLOAT_EQ(PlacedOf(child).top, (80.0f - c.height) * 0.5f) << "centred, overflowing both ways";
    }
}

TEST_F(LayoutGroups, AVerticalGroupStacksDownwardsAndReportsItsTotals)
{
    RectTransform* root = MakeRect("column", nullptr, Vector2(200.0f, 400.0f));
    auto* group = root->get_gameObject()->AddComponent<VerticalLayoutGroup>();
    group->get_padding()->set_top(5);
    group->set_spacing(4.0f);
    // Without this the room left in the 400 high column would be shared out, and the children
    // would be taller than their preferred 30.
    group->set_expandChildHeight(false);
    std::vector<LayoutElement*> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(MakeChild(root, 10.0f, 30.0f, 0.0f));
    LayoutRebuildRequest::RebuildLayoutNow(root);
    // The sum is 5 + 90 + 8 = 103. Spacing counts between children, so three children have two
    // gaps, and the minimum is 5 + 30 + 8 = 43 in the same way.
    EXPECT_EQ(group->PreferredHeight(), 5.0f + 30.0f * 3 + 4.0f * 2);
    EXPECT_EQ(group->MinimumHeight(), 5.0f + 10.0f * 3 + 4.0f * 2);
    for (int i = 0; i < 3; ++i)
    {
        // Each step is a child's 30 plus the gap of 4, which puts the tops at 5, 39 and 73.
        EXPECT_FLOAT_EQ(PlacedOf(children[i]).top, 5.0f + 34.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(PlacedOf(children[i]).width, 200.0f) << "expanded across";
    }
}

TEST_F(LayoutGroups, InactiveAndExcludedChildrenAreNeitherCountedNorPlaced)
{
    RectTransform* root = MakeRect("row", nullptr, Vector2(300.0f, 50.0f));
    auto* group = root->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
    // Keeps the children at their preferred 40. Expanded, they would share the 300 and the last
    // one would not start at 40.
    group->set_expandChildWidth(false);
    LayoutElement* kept = MakeChild(root, 10.0f, 40.0f, 0.0f);
    LayoutElement* inactive = MakeChild(root, 10.0f, 40.0f, 0.0f);
    inactive->get_gameObject()->SetActive(false);
    LayoutElement* excluded = MakeChild(root, 10.0f, 40.0f, 0.0f);
    excluded->set_excludeFromLayout(true);
    excluded->set_enabled(false); // exclusion holds whether enabled or not
    LayoutElement* last = MakeChild(root, 10.0f, 40.0f, 0.0f);
    // Taken before the rebuild, since the point is that the group leaves this rect as it was. Just
    // the width is compared, because the edges from PlacedOf mean little for a child no group has
    // anchored.
    const Placed before = PlacedOf(excluded);
    LayoutRebuildRequest::RebuildLayoutNow(root);
    // Four children exist, and the two left give 40 + 40 = 80. The last one moves up to 40, right
    // behind the first, with no gap for the two between them.
    EXPECT_EQ(group->get_layoutChildren()->get_Count(), 2);
    EXPECT_EQ(group->PreferredWidth(), 80.0f);
    EXPECT_FLOAT_EQ(PlacedOf(kept).left, 0.0f);
    EXPECT_FLOAT_EQ(PlacedOf(last).left, 40.0f);
    EXPECT_EQ(PlacedOf(excluded).width, before.width);
    EXPECT_EQ(excluded->PreferredWidth(), 40.0f) << "an excluded element still reports its sizes";
}

TEST_F(LayoutGroups, OnlyARootGroupRequestsARebuildWhenItsRectChanges)
{
    RectTransform* outer = MakeRect("outer", nullptr, Vector2(300.0f, 300.0f));
    outer->get_gameObject()->AddComponent<VerticalLayoutGroup>();
    RectTransform* inner = MakeRect("inner", outer);
    auto* nested = inner->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
    auto* root = outer->get_gameObject()->GetComponent<VerticalLayoutGroup>();
    // Adding the groups and parenting the rects can request rebuilds of their own, so the counts
    // start from an empty queue here.
    Queue()->Clear();
    // The parent carries a layout group, which will place this one, so a change of the nested rect
    // must not start another rebuild.
    EXPECT_FALSE(nested->IsLayoutRoot());
    nested->OnRectTransformDimensionsChange();
    EXPECT_EQ(Queue()->get_Count(), 0);
    EXPECT_TRUE(root->IsLayoutRoot());
    // No group stands above this one, so nothing else would lay it out again after its rect
    // changed.
    root->OnRectTransformDimensionsChange();
    EXPECT_EQ(Queue()->get_Count(), 1);
}

TEST_F(LayoutGroups, AGridFillsFromItsStartCornerAndCountsItsLines)
{
    RectTransform* root = MakeRect("grid", nullptr, Vector2(250.0f, 320.0f));
    auto* grid = root->get_gameObject()->AddComponent<GridLayoutGroup>();
    // The corner decides which cell child 0 takes and the direction the cells are then filled in.
    // It does not move the block of cells within the grid's rect.
    grid->set_originCorner(GridStartCorner::BottomRight);
    std::vector<LayoutElement*> children;
    for (int i = 0; i < 5; ++i)
        children.push_back(MakeChild(root, 1.0f, 1.0f, 0.0f));
    LayoutRebuildRequest::RebuildLayoutNow(root);
    // The free grid needs at least one column of 100. Its preferred width aims at a square, 3
    // columns for 5 children, while the height counts the 2 columns that really fit in 250: ceil(5
    // / 2) = 3 rows.
    EXPECT_EQ(grid->MinimumWidth(), 100.0f);
    EXPECT_EQ(grid->PreferredWidth(), 300.0f) << "ceil(sqrt(5)) columns";
    EXPECT_EQ(grid->PreferredHeight(), 300.0f) << "2 columns fit, so 3 rows";
    // The 200 x 300 block sits at the top left; child 0 in its bottom-right cell.
    EXPECT_FLOAT_EQ(PlacedOf(children[0]).left, 100.0f);
    EXPECT_FLOAT_EQ(PlacedOf(children[0]).top, 200.0f);
    // Child 4 is first in the third line. Counted from the bottom right, that is the right column
    // at left 100 and the top row at 0.
    EXPECT_FLOAT_EQ(PlacedOf(children[4]).left, 100.0f);
    EXPECT_FLOAT_EQ(PlacedOf(children[4]).top, 0.0f);
    // The cell size rules here; the child's own preferred width of 1 has no effect.
    EXPECT_EQ(PlacedOf(children[2]).width, 100.0f);

    grid->set_constraint(GridConstraint::FixedRows);
    grid->set_fixedLineCount(2);
    // With 2 rows fixed, 5 children need ceil(5 / 2) = 3 columns, whatever the width of 250 has
    // room for.
    LayoutRebuildRequest::RebuildLayoutNow(root);
    EXPECT_EQ(grid->PreferredWidth(), 300.0f) << "3 columns";
    EXPECT_EQ(grid->PreferredHeight(), 200.0f) << "2 rows";

    grid->set_fixedLineCount(0);
    // The setter raises 0 to 1, since a count of 0 would leave no line to divide the children
    // over.
    EXPECT_EQ(grid->get_fixedLineCount(), 1);
    // Written to the field directly to get past the setter, so that the step after loading has to
    // bring the value back to 1.
    grid->m_FixedLineCount = 0; // as stored data might hold it
    grid->OnAfterDeserialize();
    EXPECT_EQ(grid->get_fixedLineCount(), 1);
}

TEST_F(LayoutGroups, AGridWithoutRoomPerCellOrWithFarMoreLinesThanChildrenStillLaysOut)
{
    RectTransform* root = MakeRect("grid", nullptr, Vector2(200.0f, 200.0f));
    auto* grid = root->get_gameObject()->AddComponent<GridLayoutGroup>();
    grid->get_padding()->set_left(3);
    grid->set_cellSpacing(Vector2(4.0f, 4.0f));
    LayoutElement* child = MakeChild(root, 1.0f, 1.0f, 0.0f);
    LayoutRebuildRequest::RebuildLayoutNow(root);
    // The cell of -4 and the spacing of 4 add up to 0, so dividing the room by them to count the
    // cells would give no finite result.
    grid->set_cellSize(Vector2(-4.0f, -4.0f)); // a cell and its spacing take no room
    LayoutRebuildRequest::RebuildLayoutNow(root);
    EXPECT_TRUE(std::isfinite(grid->PreferredHeight()));
    EXPECT_TRUE(std::isfinite(PlacedOf(child).left));

    grid->set_cellSize(Vector2(100.0f, 100.0f));
    grid->set_constraint(GridConstraint::FixedColumns);
    grid->set_fixedLineCount(5000); // one child over 5,000 columns rounds the rows to 0
    // Filling down the columns makes the number of rows the length of a line, so this is the
    // direction in which a row count of 0 matters.
    grid->set_fillAxis(GridFillAxis::ColumnsFirst);
    LayoutRebuildRequest::RebuildLayoutNow(root);
    // The one child sits in the first column, directly behind the left padding of 3.
    EXPECT_FLOAT_EQ(PlacedOf(child).left, 3.0f);

    // Leaves the grid empty for the last part. The fixture still lists the object, and TearDown
    // skips it.
    Object::DestroyImmediate(child->get_gameObject());
    grid->set_constraint(GridConstraint::Free);
    LayoutRebuildRequest::RebuildLayoutNow(root);
    EXPECT_EQ(grid->MinimumWidth(), 3.0f + 100.0f) << "padding + one cell";
    // With no children there are 0 columns, but the one trailing spacing is still taken off: 3 + 0
    // * 104 - 4 = -1. The minimum counts one column regardless, 3 + 104 - 4 = 103.
    EXPECT_EQ(grid->PreferredWidth(), 3.0f - 4.0f) << "padding - spacing";
}

TEST_F(LayoutGroups, ALayoutElementWinsByPriorityAndRequestsOnlyOnChange)
{
    RectTransform* outer = MakeRect("outer", nullptr, Vector2(300.0f, 300.0f));
    outer->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
    RectTransform* rect = MakeRect("text", outer);
    rect->get_gameObject()->AddComponent<Reported>();
    auto* element = rect->get_gameObject()->AddComponent<LayoutElement>();
    // Each pair is the element's preferred width and the width measured. The -1 falls back to the
    // 150 of the other source, and 100 beats 150, which shows that priority decides and not the
    // larger value.
    const float cases[][2] = {{200.0f, 200.0f}, {-1.0f, 150.0f}, {100.0f, 100.0f}};
    for (const auto& c : cases)
    {
        element->set_preferredWidth(c[0]);
        EXPECT_EQ(LayoutMeasure::PreferredWidthOf(rect), c[1]) << "preferred " << c[0];
    }
    // The changes in the loop made requests of their own. The element still holds 100 from the
    // last case, so setting it again changes nothing.
    Queue()->Clear();
    element->set_preferredWidth(100.0f);
    EXPECT_EQ(Queue()->get_Count(), 0) << "the same value requests nothing";
    element->set_minimumHeight(5.0f);
    ASSERT_EQ(Queue()->get_Count(), 1);
    // The request names the outer rect, not the changed one, because the group there has to lay
    // out its children again.
    EXPECT_EQ(Queue()->get_Item(0)->ElementTransform(), outer);
}

TEST_F(LayoutGroups, OneWalkOverTheSourcesGivesWhatTheThreeMeasurementsGive)
{
    struct Case
    {
        float minimum, preferred, flexible;
        bool enabled;
    };
    // The cases cover an element with no opinion, one that sets everything, a minimum of 400 above
    // the preferred 100, a mix of set and unset values, and a disabled element, which leaves the
    // other source to answer.
    const Case cases[] = {
        {-1.0f, -1.0f, -1.0f, true}, {5.0f, 200.0f, 2.0f, true},  {400.0f, 100.0f, -1.0f, true},
        {-1.0f, 100.0f, 0.0f, true}, {5.0f, 200.0f, 2.0f, false},
    };
    for (const Case& c : cases)
    {
        RectTransform* rect = MakeRect("measured");
        rect->get_gameObject()->AddComponent<Reported>();
        auto* element = rect->get_gameObject()->AddComponent<LayoutElement>();
        element->set_minimumWidth(c.minimum);
        element->set_preferredWidth(c.preferred);
        element->set_flexibleWidth(c.flexible);
        element->set_minimumHeight(c.minimum);
        element->set_preferredHeight(c.preferred);
        element->set_flexibleHeight(c.flexible);
        element->set_enabled(c.enabled);
        // Axis 0 is the width and axis 1 the height. The second source reports 150 and 30 for
        // them, so mixing up the axes would show.
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            const LayoutAxisSizes sizes = LayoutMeasure::AxisSizesOf(rect, axis);
            // Compared with the separate measurements and not with fixed numbers: what is checked
            // is that both ways agree, so a change to the rules has to reach both.
            EXPECT_EQ(sizes.minimum, LayoutMeasure::MinimumSizeOf(rect, axis));
            EXPECT_EQ(sizes.preferred, LayoutMeasure::PreferredSizeOf(rect, axis));
            EXPECT_EQ(sizes.flexible, LayoutMeasure::FlexibleSizeOf(rect, axis));
        }
    }
    // A null rect is accepted and measures as 0.
    const LayoutAxisSizes none = LayoutMeasure::AxisSizesOf(nullptr, 0);
    EXPECT_EQ(none.preferred, 0.0f);
}

TEST_F(LayoutGroups, AContentSizeFitterTakesItsGroupsPreferredWidthWhateverItsAnchors)
{
    RectTransform* parent = MakeRect("parent", nullptr, Vector2(500.0f, 500.0f));
    RectTransform* panel = MakeRect("panel", parent);
    // Anchors apart by 0.6 of a 500 wide parent span 300, so here the size delta is the difference
    // from 300 and not the width itself.
    panel->set_anchorMin(Vector2(0.2f, 0.0f));
    panel->set_anchorMax(Vector2(0.8f, 1.0f));
    auto* group = panel->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->set_spacing(10.0f);
    MakeChild(panel, 100.0f, 100.0f, 0.0f);
    MakeChild(panel, 100.0f, 100.0f, 0.0f);
    auto* fitter = panel->get_gameObject()->AddComponent<ContentSizeFitter>();
    const Vector2 before = panel->get_sizeDelta();
    LayoutRebuildRequest::RebuildLayoutNow(panel);
    EXPECT_EQ(panel->get_sizeDelta().x, before.x) << "both modes None change nothing";
    fitter->set_widthFit(SizeFitMode::Preferred);
    LayoutRebuildRequest::RebuildLayoutNow(panel);
    // The group prefers 100 + 10 + 100 = 210. To get there the size delta becomes 210 - 300 = -90;
    // storing 210 in it directly would give a width of 510.
    EXPECT_FLOAT_EQ(panel->get_rect().get_width(), 210.0f);
    // The height mode is still None, so fitting the width must leave the other axis alone.
    EXPECT_EQ(panel->get_sizeDelta().y, before.y);
}

TEST_F(LayoutGroups, AnAspectRatioFitterDrivesOneSideFitsOrCoversItsParent)
{
    struct Case
    {
        AspectFitMode mode;
        float ratio;
        Vector2 parent, own, expected;
    };
    // The ratio is width over height, so a width of 300 at ratio 2 gives 150. Inside a 400 x 300
    // parent the full width needs a height of 200, which fits. Covering it takes the full height
    // of 300 and therefore a width of 600.
    const Case cases[] = {
        {AspectFitMode::WidthDrivesHeight, 2.0f, {1000, 1000}, {300, 50}, {300, 150}},
        {AspectFitMode::HeightDrivesWidth, 2.0f, {1000, 1000}, {300, 50}, {100, 50}},
        {AspectFitMode::FitInsideParent, 2.0f, {400, 300}, {10, 10}, {400, 200}},
        {AspectFitMode::CoverParent, 2.0f, {400, 300}, {10, 10}, {600, 300}},
        {AspectFitMode::FitInsideParent, 1.0f, {300, 400}, {10, 10}, {300, 300}},
        {AspectFitMode::None, 2.0f, {300, 400}, {10, 20}, {10, 20}},
    };
    for (const Case& c : cases)
    {
        RectTransform* parent = MakeRect("parent", nullptr, c.parent);
        RectTransform* rect = MakeRect("fitted", parent, c.own);
        auto* fitter = rect->get_gameObject()->AddComponent<AspectRatioFitter>();
        fitter->set_aspectRatio(c.ratio);
        // Setting the mode applies the fit at once, as no rebuild is run here. The ratio is set
        // first so that the fit uses it.
        fitter->set_aspectFitMode(c.mode);
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        // Read from the rect and not from the size delta, since the two differ as soon as a mode
        // stretches the anchors over the parent.
        EXPECT_FLOAT_EQ(rect->get_rect().get_width(), c.expected.x);
        EXPECT_FLOAT_EQ(rect->get_rect().get_height(), c.expected.y);
    }
}

TEST_F(LayoutGroups, AnAspectRatioOfZeroIsClampedPositive)
{
    RectTransform* parent = MakeRect("parent", nullptr, Vector2(400.0f, 300.0f));
    RectTransform* rect = MakeRect("fitted", parent, Vector2(100.0f, 100.0f));
    auto* fitter = rect->get_gameObject()->AddComponent<AspectRatioFitter>();
    fitter->set_aspectRatio(0.0f);
    EXPECT_EQ(fitter->get_aspectRatio(), AspectRatioFitter::kMinimumAspectRatio);
    // Goes past the setter's clamp, so the fit itself meets a ratio of 0, which would give an
    // infinite height if it were divided by as it is.
    fitter->m_AspectRatio = 0.0f; // as stored data might hold it
    fitter->set_aspectFitMode(AspectFitMode::CoverParent);
    EXPECT_TRUE(std::isfinite(rect->get_rect().get_width()));
    EXPECT_TRUE(std::isfinite(rect->get_rect().get_height()));
    // A second mode, because deriving the height from the rect's own width divides by the ratio
    // separately from covering the parent.
    fitter->set_aspectFitMode(AspectFitMode::WidthDrivesHeight);
    EXPECT_TRUE(std::isfinite(rect->get_rect().get_height()));
}

// A rebuild keeps what it read of each object only while it runs: the next
// one sees sources added, taken away and disabled, and children added.
TEST_F(LayoutGroups, EachRebuildSeesTheComponentsAndChildrenAsTheyAreNow)
{
    RectTransform* root = MakeRect("column", nullptr, Vector2(100.0f, 300.0f));
    auto* group = root->get_gameObject()->AddComponent<VerticalLayoutGroup>();
    group->set_expandChildHeight(false);
    LayoutElement* first = MakeChild(root, 10.0f, 20.0f, 0.0f);
    // A child with no size source still takes its place in the column. It gets height 0 behind the
    // first child's 20.
    RectTransform* plain = MakeRect("plain", root);
    LayoutRebuildRequest::RebuildLayoutNow(root);
    EXPECT_FLOAT_EQ(PlacedOf(plain).top, 20.0f);
    EXPECT_FLOAT_EQ(PlacedOf(plain).height, 0.0f);

    auto* added = plain->get_gameObject()->AddComponent<LayoutElement>();
    added->set_preferredHeight(50.0f);
    // The column is now 20 + 50 + 30 = 100, so the third child starts at 70.
    LayoutElement* third = MakeChild(root, 5.0f, 30.0f, 0.0f);
    LayoutRebuildRequest::RebuildLayoutNow(root);
    EXPECT_FLOAT_EQ(PlacedOf(plain).height, 50.0f) << "an element added since";
    EXPECT_FLOAT_EQ(PlacedOf(third).top, 70.0f) << "a child added since";
    EXPECT_FLOAT_EQ(group->PreferredHeight(), 100.0f);

    first->set_enabled(false);
    LayoutRebuildRequest::RebuildLayoutNow(root);
    // Disabling the element is not exclusion: its object is still a child of the group, which now
    // sets the 20 it had before to 0.
    EXPECT_FLOAT_EQ(PlacedOf(first).height, 0.0f) << "a disabled element offers nothing";
    // Destroys the component but keeps its object, so the child stays in the column with no source
    // again.
    Object::DestroyImmediate(added);
    LayoutRebuildRequest::RebuildLayoutNow(root);
    EXPECT_FLOAT_EQ(PlacedOf(plain).height, 0.0f) << "an element destroyed since";
    // Both children before it now have height 0, so the third moves to the top and its 30 is the
    // whole preferred height.
    EXPECT_FLOAT_EQ(PlacedOf(third).top, 0.0f);
    EXPECT_FLOAT_EQ(group->PreferredHeight(), 30.0f);
}

// Outside a rebuild each measurement reads the object afresh.
TEST_F(LayoutGroups, AMeasurementOutsideARebuildReadsTheObjectAfresh)
{
    RectTransform* rect = MakeRect("alone");
    // Measured once before any source exists, so that a remembered 0 would show up as a wrong
    // answer after the element is added.
    EXPECT_EQ(LayoutMeasure::PreferredWidthOf(rect), 0.0f);
    auto* element = rect->get_gameObject()->AddComponent<LayoutElement>();
    element->set_preferredWidth(40.0f);
    EXPECT_EQ(LayoutMeasure::PreferredWidthOf(rect), 40.0f);
    Object::DestroyImmediate(element);
    // The same check the other way round: the 40 must be gone together with the element that gave
    // it.
    EXPECT_EQ(LayoutMeasure::PreferredWidthOf(rect), 0.0f);
}

} // namespace
} // namespace LayoutGroupTests
