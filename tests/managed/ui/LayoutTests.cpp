// Layout on real rect transforms: the root a change reaches through active
// group drivers, one pooled request per root and frame, the four passes in
// their order, and measurement by priority.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/layout/LayoutInterfaces.h"
#include "managed/ui/layout/LayoutMeasure.h"
#include "managed/ui/layout/LayoutRebuildRequest.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/RectTransform.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace LayoutTests
{

// Builds small trees of real rect transforms, sends layout requests through them, and checks which
// root is queued, in what order the callbacks run and what sizes come out. The components do no
// layout of their own: they write the pass, the axis and the object's name into g_Calls, so a test
// can compare a whole rebuild with one list of strings. That list and the registry's layout queue
// are shared by the tests, so the fixture clears both before a test starts.
std::vector<std::string> g_Calls;

// A size source with fixed values that notes its measure calls.
class FixedSize : public TavroEngine::EventSystems::UIComponentBase, public TavroEngine::UI::ILayoutSizeSource
{
    PRAVIK_OBJECT(FixedSize, TavroEngine::EventSystems::UIComponentBase)
public:
    void MeasureHorizontalInput() override { g_Calls.push_back("measure x " + Name()); }
    void MeasureVerticalInput() override { g_Calls.push_back("measure y " + Name()); }
    float MinimumWidth() override { return minimum; }
    float PreferredWidth() override { return preferred; }
    // The flexible sizes stay negative, which is why FlexibleWidthOf falls back to 0 for a rect
    // with only this source.
    float FlexibleWidth() override { return -1.0f; }
    float MinimumHeight() override { return minimum; }
    float PreferredHeight() override { return preferred; }
    float FlexibleHeight() override { return -1.0f; }
    int32_t LayoutPriority() override { return priority; }
    std::string Name() { return get_gameObject()->get_name()->ToUtf8(); }

    float minimum = -1.0f;
    float preferred = -1.0f;
    // Sources compete by this number first and by value only when it is equal; a source of
    // priority 1 with no value still loses to one of priority 0 that has one.
    int32_t priority = 1;
};

// A driver of its children; notes its calls.
class Group final : public FixedSize, public TavroEngine::UI::ILayoutGroupDriver
{
    PRAVIK_OBJECT(Group, FixedSize)
public:
    void ApplyHorizontalLayout() override { g_Calls.push_back("group x " + Name()); }
    void ApplyVerticalLayout() override { g_Calls.push_back("group y " + Name()); }
};

// A driver of its own rect.
class Fitter final : public TavroEngine::EventSystems::UIComponentBase,
                     public TavroEngine::UI::ILayoutSelfDriver
{
    PRAVIK_OBJECT(Fitter, TavroEngine::EventSystems::UIComponentBase)
public:
    void ApplyHorizontalLayout() override
    {
        // There is no Name() here because this class does not derive from FixedSize; it is no size
        // source either, so alone it would not get its object measured.
        g_Calls.push_back("self x " + get_gameObject()->get_name()->ToUtf8());
    }
    void ApplyVerticalLayout() override
    {
        g_Calls.push_back("self y " + get_gameObject()->get_name()->ToUtf8());
    }
};

namespace
{
// Each list names only the interface its class adds: Group's leaves out the size source, which its
// base FixedSize already lists.
const pravik::ClassGetter kSourceInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::ILayoutSizeSource>};
const pravik::ClassGetter kGroupInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::ILayoutGroupDriver>};
const pravik::ClassGetter kFitterInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::ILayoutSelfDriver>};
} // namespace
PRAVIK_DEFINE_CLASS(FixedSize, {.image = "Tests.dll",
                                .nameSpace = "LayoutTests",
                                .name = "FixedSize",
                                .interfaces = kSourceInterfaces});
PRAVIK_DEFINE_CLASS(Group, {.image = "Tests.dll",
                            .nameSpace = "LayoutTests",
                            .name = "Group",
                            .interfaces = kGroupInterfaces});
PRAVIK_DEFINE_CLASS(Fitter, {.image = "Tests.dll",
                             .nameSpace = "LayoutTests",
                             .name = "Fitter",
                             .interfaces = kFitterInterfaces});

namespace
{
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::UI::CanvasRebuildRegistry;
using TavroEngine::UI::LayoutMeasure;
using TavroEngine::UI::LayoutRebuildRequest;

// Objects made through MakeRect are remembered in m_Made and destroyed by the fixture, so a test
// may leave its tree standing.
class Layout : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Calls.clear();
        // The registry is a single shared instance, so a request left in its queue would be
        // counted by Queued() in the next test.
        CanvasRebuildRegistry::get_instance()->m_LayoutQueue->Clear();
    }
    void TearDown() override
    {
        CanvasRebuildRegistry::get_instance()->m_LayoutQueue->Clear();
        // Newest first, so children go before the parents they were made under. The check skips
        // objects that a test or a parent's destruction has already removed.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        SceneTest::TearDown();
    }
    RectTransform* MakeRect(const char* name, RectTransform* parent = nullptr)
    {
        auto* types = pravik::Array<System::Type*>::New(1);
        // Naming RectTransform at construction gives the object a rect transform in place of the
        // plain one, which the cast at the end relies on.
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made = pravik::New<GameObject>(System::String::New(name), types);
        if (parent != nullptr)
            made->get_transform()->SetParent(parent, false);
        m_Made.push_back(made);
        return pravik::As<RectTransform>(made->get_transform());
    }
    static int32_t Queued() { return CanvasRebuildRegistry::get_instance()->m_LayoutQueue->get_Count(); }
    // The index is not checked here, so callers assert the count first.
    static TavroEngine::Transform* QueuedRoot(int32_t i)
    {
        return CanvasRebuildRegistry::get_instance()->m_LayoutQueue->get_Item(i)->ElementTransform();
    }

    std::vector<GameObject*> m_Made;
};

// Both ancestors of the leaf carry active groups, so the search climbs leaf, inner, outer and
// queues outer, not the nearest group.
TEST_F(Layout, ChangesUnderOneRootQueueOneRequestForTheOutermostActiveGroup)
{
    RectTransform* outer = MakeRect("outer");
    RectTransform* inner = MakeRect("inner", outer);
    RectTransform* leaf = MakeRect("leaf", inner);
    RectTransform* other = MakeRect("other", inner);
    outer->get_gameObject()->AddComponent<Group>();
    Group* innerGroup = inner->get_gameObject()->AddComponent<Group>();
    auto* pool = LayoutRebuildRequest::Pool();

    LayoutRebuildRequest::RequestLayoutRebuild(leaf);
    // Read after the first request has taken its object from the pool; the second finds outer
    // queued already and must leave this number unchanged.
    const int32_t inUse = pool->get_inUseCount();
    LayoutRebuildRequest::RequestLayoutRebuild(other);
    ASSERT_EQ(Queued(), 1);
    EXPECT_EQ(QueuedRoot(0), outer);
    EXPECT_EQ(pool->get_inUseCount(), inUse) << "the second request went back to the pool";

    // Ends the queued request by hand. It has to be fetched before Clear, which drops the queue's
    // entry for it.
    CanvasRebuildRegistry::get_instance()->m_LayoutQueue->get_Item(0)->LayoutRebuildDone();
    CanvasRebuildRegistry::get_instance()->m_LayoutQueue->Clear();
    // outer's group is still active, but the search goes up parent by parent and stops at inner,
    // so outer is not reached from the leaf.
    innerGroup->set_enabled(false);
    LayoutRebuildRequest::RequestLayoutRebuild(leaf);
    EXPECT_EQ(Queued(), 0) << "a disabled group cuts the chain, and the leaf drives nothing";
    LayoutRebuildRequest::RequestLayoutRebuild(nullptr);
    EXPECT_EQ(Queued(), 0);

    // The chain above is still cut, so the root can only be the leaf itself.
    leaf->get_gameObject()->AddComponent<Fitter>();
    LayoutRebuildRequest::RequestLayoutRebuild(leaf);
    ASSERT_EQ(Queued(), 1) << "an element driving itself is its own root";
    EXPECT_EQ(QueuedRoot(0), leaf);
}

// The engine resets a rectangle's driven values when it loads one (the load's
// awake of the native transform) or deactivates it, and asks the layout to
// drive them again.
TEST_F(Layout, TheEnginesReapplyAfterALoadOrADeactivationRequestsALayoutRebuild)
{
    RectTransform* outer = MakeRect("outer");
    RectTransform* leaf = MakeRect("leaf", outer);
    outer->get_gameObject()->AddComponent<Group>();
    // The returned pool is dropped; the call is there so that the request class has been used once
    // before the engine events below.
    LayoutRebuildRequest::Pool();
    ASSERT_EQ(Queued(), 0);

    // The managed and the native transform share an instance ID, which lets the test run the
    // native load step directly without loading a scene.
    auto* native = static_cast<::RectTransform*>(FindLiveObjectByInstanceID(leaf->GetInstanceID()));
    ASSERT_NE(native, nullptr);
    native->OnLoaded(kAwakeFromLoadFromFile);
    ASSERT_EQ(Queued(), 1);
    EXPECT_EQ(QueuedRoot(0), outer);
    // Emptied so that the next count of 1 can come only from the deactivation.
    CanvasRebuildRegistry::get_instance()->m_LayoutQueue->Clear();

    leaf->get_gameObject()->SetActive(false);
    ASSERT_EQ(Queued(), 1);
    EXPECT_EQ(QueuedRoot(0), outer);
}

TEST_F(Layout, WidthsAreFinalBeforeHeightsAndSelfDriversGoFirst)
{
    RectTransform* root = MakeRect("root");
    RectTransform* child = MakeRect("child", root);
    RectTransform* bare = MakeRect("bare", root);
    // The only size source under "bare" sits one level down; its name must not turn up in the
    // list, as measuring stops at "bare".
    MakeRect("below", bare)->get_gameObject()->AddComponent<FixedSize>();
    root->get_gameObject()->AddComponent<Group>();
    root->get_gameObject()->AddComponent<Fitter>();
    child->get_gameObject()->AddComponent<FixedSize>();
    // Runs the passes at once instead of queueing, so g_Calls is complete when it returns.
    LayoutRebuildRequest::RebuildLayoutNow(root);
    // Measuring goes from the children up, so a parent can build on their sizes. Both x passes end
    // before the first y pass, so heights can depend on final widths. The child has no driver and
    // appears only in the measure passes.
    EXPECT_EQ(g_Calls,
              (std::vector<std::string>{"measure x child", "measure x root", "self x root", "group x root",
                                        "measure y child", "measure y root", "self y root", "group y root"}))
        << "an object without size sources is not measured, nor anything below it";
}

TEST_F(Layout, TheHighestPriorityWithAValueWinsThenTheLargestValue)
{
    struct Source
    {
        int32_t priority;
        float value;
    };
    struct Case
    {
        std::vector<Source> sources;
        float expected;
    };
    // In the first case priority 1 offers nothing, so 50 from priority 0 wins; in the second 20
    // beats the larger 50 by priority; in the third equal priorities leave the larger value, 40;
    // in the last no source has a value and the default 7 comes back.
    const Case cases[] = {
        {{{1, -1.0f}, {0, 50.0f}}, 50.0f},
        {{{1, 20.0f}, {0, 50.0f}}, 20.0f},
        {{{0, 30.0f}, {0, 40.0f}}, 40.0f},
        {{{2, -1.0f}}, 7.0f},
    };
    for (const Case& c : cases)
    {
        // A new rect for each case, since sources added for an earlier case would still compete.
        RectTransform* rect = MakeRect("measured");
        for (const Source& s : c.sources)
        {
            auto* source = rect->get_gameObject()->AddComponent<FixedSize>();
            source->priority = s.priority;
            source->preferred = s.value;
        }
        EXPECT_EQ(LayoutMeasure::MeasureProperty(rect, LayoutMeasure::PreferredWidthSelector(), 7.0f),
                  c.expected);
    }

    RectTransform* rect = MakeRect("minimum wins");
    auto* source = rect->get_gameObject()->AddComponent<FixedSize>();
    source->minimum = 60.0f;
    source->preferred = 10.0f;
    EXPECT_EQ(LayoutMeasure::PreferredWidthOf(rect), 60.0f) << "never below the minimum";
    // Axis 1 is the height. FixedSize gives the same numbers for both axes, so the minimum of 60
    // again beats the preferred 10.
    EXPECT_EQ(LayoutMeasure::PreferredSizeOf(rect, 1), 60.0f);
    EXPECT_EQ(LayoutMeasure::FlexibleWidthOf(rect), 0.0f) << "no source offers one";
    source->set_enabled(false);
    EXPECT_EQ(LayoutMeasure::MinimumWidthOf(rect), 0.0f) << "a disabled source is skipped";
    // The rect pointer is kept past the destruction on purpose; TearDown later skips this object.
    Object::DestroyImmediate(rect->get_gameObject());
    EXPECT_EQ(LayoutMeasure::MeasureProperty(rect, LayoutMeasure::PreferredWidthSelector(), 7.0f), 0.0f)
        << "a destroyed rect measures 0, not the default";
}

} // namespace
} // namespace LayoutTests
