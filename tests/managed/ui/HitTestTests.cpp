// A graphic's hit test walking its filters upwards (a canvas that sorts on
// its own ends the walk, a group that ignores its parents makes the groups
// above pass), and the rectangle clippers and their arithmetic.
#include <gtest/gtest.h>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/clipping/RectClipperRegistry.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/GraphicInterfaces.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/ui/CanvasGroup.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace HitTestTests
{

// Adds nothing to Graphic. It gives the tests a plain graphic to attach, so the result of a hit
// test comes from the filters around it.
class HitGraphic final : public TavroEngine::UI::Graphic
{
    PRAVIK_OBJECT(HitGraphic, TavroEngine::UI::Graphic)
};
PRAVIK_DEFINE_CLASS(HitGraphic, {.image = "Tests.dll", .nameSpace = "HitTestTests", .name = "HitGraphic"});

// Counts the questions over all Filter objects together, so it shows how far a walk went and not
// which filter was asked.
int g_Asked = 0;

// Lets a hit through or not; counts the questions.
class Filter final : public TavroEngine::EventSystems::UIComponentBase,
                     public TavroEngine::UI::ICanvasHitFilter
{
    PRAVIK_OBJECT(Filter, TavroEngine::EventSystems::UIComponentBase)
public:
    // Ignores the point and the camera. The outcome of a hit test then depends only on which
    // filters the walk reaches and on their flags.
    bool IsHitLocationValid(TavroEngine::Vector2, TavroEngine::Camera*) override
    {
        ++g_Asked;
        return passes;
    }
    bool passes = true;
};

int g_Clips = 0;
class Clipper final : public pravik::Object, public TavroEngine::UI::IRectClipper
{
    PRAVIK_OBJECT(Clipper, pravik::Object)
public:
    void ApplyClipping() override
    {
        // Counted before the late clipper is added. The exchange clears the member first, so the
        // late one is registered once, in the middle of ClipAll.
        ++g_Clips;
        if (late != nullptr)
            TavroEngine::UI::RectClipperRegistry::AddClipper(std::exchange(late, nullptr));
    }
    // Null for most clippers. When set, it is registered during the first ApplyClipping call and
    // then forgotten.
    Clipper* late = nullptr;
};

namespace
{
const pravik::ClassGetter kFilterInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::ICanvasHitFilter>};
const pravik::ClassGetter kClipperInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::IRectClipper>};
} // namespace
PRAVIK_DEFINE_CLASS(Filter, {.image = "Tests.dll",
                             .nameSpace = "HitTestTests",
                             .name = "Filter",
                             .interfaces = kFilterInterfaces});
PRAVIK_DEFINE_CLASS(Clipper, {.image = "Tests.dll",
                              .nameSpace = "HitTestTests",
                              .name = "Clipper",
                              .interfaces = kClipperInterfaces});

namespace
{
using TavroEngine::Canvas;
using TavroEngine::CanvasGroup;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Rect;
using TavroEngine::RectTransform;
using TavroEngine::Vector2;
using TavroEngine::UI::ClipRectUtility;
using TavroEngine::UI::RectClipperRegistry;

class HitTests : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Both counters are global and carry over between tests, so each test starts them at zero.
        g_Asked = 0;
        g_Clips = 0;
    }
    void TearDown() override
    {
        // Backwards, so children go before the parents they were attached to. Objects already
        // destroyed are skipped.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        SceneTest::TearDown();
    }
    GameObject* MakeRect(const char* name, GameObject* parent)
    {
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made = pravik::New<GameObject>(System::String::New(name), types);
        if (parent != nullptr)
            made->get_transform()->SetParent(parent->get_transform(), false);
        m_Made.push_back(made);
        return made;
    }
    // Finds the native group by the instance ID it shares with the managed component, because the
    // tests set its flags on the native side. The result is used without a null check, so the
    // component has to be alive.
    static ::UI::CanvasGroup* Native(CanvasGroup* group)
    {
        return static_cast<::UI::CanvasGroup*>(FindLiveObjectByInstanceID(group->GetInstanceID()));
    }
    // The point is fixed and no camera is given, so two calls can differ only through a change to
    // the objects between them.
    bool Hit(TavroEngine::UI::Graphic* graphic) { return graphic->HitTest(Vector2(10, 10), nullptr); }

    std::vector<GameObject*> m_Made;
};

TEST_F(HitTests, FiltersAreAskedUpToTheCanvasThatSortsOnItsOwn)
{
    GameObject* top = MakeRect("top", nullptr);
    top->AddComponent<Canvas>();
    Filter* outside = top->AddComponent<Filter>();
    // The outer filter refuses from the start. A hit on the leaf is therefore possible only if the
    // walk stops before it gets to the top object.
    outside->passes = false;
    GameObject* sorted = MakeRect("sorted", top);
    sorted->AddComponent<Canvas>()->set_overrideSorting(true);
    Filter* onSorted = sorted->AddComponent<Filter>();
    GameObject* leaf = MakeRect("leaf", sorted);
    auto* graphic = leaf->AddComponent<HitGraphic>();

    EXPECT_TRUE(Hit(graphic)) << "the walk ends at the sorting canvas's object, its own filters asked";
    // One question means the filter on the sorting canvas was asked and the one above it was not.
    EXPECT_EQ(g_Asked, 1);
    onSorted->passes = false;
    EXPECT_FALSE(Hit(graphic));
    onSorted->passes = true;
    // With its own sorting off, the inner canvas no longer ends the walk, which goes on to the top
    // object and meets the refusal there.
    sorted->GetComponent<Canvas>()->set_overrideSorting(false);
    EXPECT_FALSE(Hit(graphic)) << "now the outer filter is asked too";
    graphic->set_enabled(false);
    EXPECT_FALSE(Hit(graphic)) << "a disabled graphic is never hit";
}

TEST_F(HitTests, AGroupThatIgnoresItsParentsMakesTheGroupsAbovePassButNotOtherFilters)
{
    GameObject* top = MakeRect("top", nullptr);
    top->AddComponent<Canvas>();
    ::UI::CanvasGroup* blocking = Native(top->AddComponent<CanvasGroup>());
    // A group that does not block raycasts refuses the hit for everything below it, so it acts as
    // a refusing filter above the leaf.
    blocking->SetBlocksRaycasts(false);
    GameObject* middle = MakeRect("middle", top);
    Filter* filter = middle->AddComponent<Filter>();
    GameObject* leaf = MakeRect("leaf", middle);
    ::UI::CanvasGroup* own = Native(leaf->AddComponent<CanvasGroup>());
    auto* graphic = leaf->AddComponent<HitGraphic>();

    EXPECT_FALSE(Hit(graphic)) << "the top group lets the ray through";
    // The leaf's group is met before the blocking one on the way up, so its flag is already known
    // when the walk reaches the top.
    own->SetIgnoreParentGroups(true);
    EXPECT_TRUE(Hit(graphic)) << "groups above an ignoring group count as passed";
    filter->passes = false;
    EXPECT_FALSE(Hit(graphic)) << "other filters above are still asked";
}

TEST_F(HitTests, ClippersClipOncePerFrameAndTouchingRectsMeetInAZeroWidthRect)
{
    auto* clipper = pravik::New<Clipper>();
    clipper->late = pravik::New<Clipper>();
    RectClipperRegistry::AddClipper(clipper);
    // Neither the repeated clipper nor the null may add a call: the total of 2 is one for this
    // clipper and one for its late one.
    RectClipperRegistry::AddClipper(clipper);
    RectClipperRegistry::AddClipper(nullptr);
    RectClipperRegistry::ClipAll();
    EXPECT_EQ(g_Clips, 2) << "once each, the one added while clipping included";
    // Removes the first clipper only. The late one stays registered, which gives the single call
    // counted below.
    RectClipperRegistry::RemoveClipper(clipper);
    g_Clips = 0;
    RectClipperRegistry::ClipAll();
    EXPECT_EQ(g_Clips, 1);
    // The registry outlives the test, so the late clipper has to be taken out here or later tests
    // would still run it.
    RectClipperRegistry::get_instance()->m_Clippers->Clear();

    // The overlap runs from the larger start to the smaller end. Across, that is 10 to 10, a width
    // of 0. Upwards it is 2 to 7, a height of 5. Touching is kept as a rect with a position, while
    // a true gap, as from 11 to 10, gives the all-zero rect.
    const Rect touching = ClipRectUtility::IntersectTwoRects(Rect(0, 0, 10, 10), Rect(10, 2, 5, 5));
    EXPECT_EQ(touching, Rect(10, 2, 0, 5));
    EXPECT_EQ(ClipRectUtility::IntersectTwoRects(Rect(0, 0, 10, 10), Rect(11, 0, 5, 5)), Rect(0, 0, 0, 0));
    EXPECT_EQ(ClipRectUtility::IntersectTwoRects(Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
}

} // namespace
} // namespace HitTestTests
