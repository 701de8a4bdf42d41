// The UI library's small helpers: pools and their counts, the shared list
// pools, the ordered set's swap removal and its duplicate checks, the
// set-if-changed helpers and the destroys that follow the run mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/ui/utility/OrderedSet.h"
#include "managed/ui/utility/PropertySetter.h"
#include "managed/ui/utility/ReusablePool.h"
#include "managed/ui/utility/SharedListPool.h"
#include "managed/ui/utility/UIObjectUtility.h"
#include "platform/pravik/Exception.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/DelayedCallManager.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace UtilityTests
{
namespace
{
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::UI::OrderedSet;
using TavroEngine::UI::PooledList;
using TavroEngine::UI::PropertySetter;
using TavroEngine::UI::ReusablePool;
using TavroEngine::UI::SharedListPool;
using TavroEngine::UI::UIObjectUtility;
using IntList = System::Collections::Generic::List<int32_t>;

class UiUtility : public SceneTest
{
protected:
    static GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        auto* made = pravik::New<GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->get_transform()->set_parent(parent->get_transform());
        return made;
    }
};

// Returns the items in list order and checks on the way that IndexOf gives back each position. A
// change that updates the list but not the map fails here, whichever test made it.
std::vector<std::string> Items(OrderedSet<System::String*>* set)
{
    std::vector<std::string> items;
    for (int32_t i = 0; i < set->get_Count(); ++i)
    {
        items.push_back(set->get_Item(i)->ToUtf8());
        EXPECT_EQ(set->IndexOf(set->get_Item(i)), i) << "the map follows the list";
    }
    return items;
}

TEST_F(UiUtility, APoolCreatesOnlyWhenNothingIsIdleAndRunsItsHooks)
{
    int32_t acquired = 0;
    int32_t recycled = 0;
    using Pool = ReusablePool<IntList>;
    // Both hooks capture the counters by reference, so the pool must not be used after this test
    // returns.
    auto* onAcquire = pravik::NewDelegate<Pool::Hook>([&](IntList*) { ++acquired; });
    auto* onRecycle = pravik::NewDelegate<Pool::Hook>(
        [&](IntList* list)
        {
            ++recycled;
            // The recycle hook empties the list, not the pool. The count of 0 checked further
            // down, after the 7 was added, comes from this line.
            list->Clear();
        });
    auto* pool = pravik::New<Pool>(onAcquire, onRecycle);
    IntList* first = pool->Acquire();
    EXPECT_EQ(pool->get_createdCount(), 1);
    EXPECT_EQ(pool->get_inUseCount(), 1);
    EXPECT_EQ(pool->get_idleCount(), 0);
    first->Add(7);
    pool->Recycle(first);
    EXPECT_EQ(pool->get_idleCount(), 1);
    EXPECT_EQ(pool->get_inUseCount(), 0);
    EXPECT_EQ(pool->Acquire(), first) << "a recycled object comes back";
    EXPECT_EQ(pool->get_createdCount(), 1);
    EXPECT_EQ(first->get_Count(), 0);
    // Acquire runs its hook for a new object as well as for a reused one: two calls, two runs.
    EXPECT_EQ(acquired, 2);
    EXPECT_EQ(recycled, 1);

    auto* plain = pravik::New<Pool>(nullptr, nullptr);
    EXPECT_NE(plain->Acquire(), nullptr) << "no hooks at all";
}

// Pushed twice, the next two Acquires would hand one list to two users.
TEST_F(UiUtility, ADoubleRecycleIsLoggedAndRefused)
{
    auto* pool = pravik::New<ReusablePool<IntList>>(nullptr, nullptr);
    IntList* list = pool->Acquire();
    pool->Recycle(list);
    // Capturing starts after the first, valid Recycle, so the single report counted below belongs
    // to the second one.
    ReportCapture reports;
    pool->Recycle(list);
    EXPECT_EQ(reports.CountContaining("returned to its pool twice"), 1);
    EXPECT_EQ(pool->get_idleCount(), 1);
    EXPECT_EQ(pool->Acquire(), list);
    EXPECT_NE(pool->Acquire(), list) << "the second user gets a list of its own";
}

TEST_F(UiUtility, SharedListsComeBackEmptyWithTheirCapacity)
{
    // The pool is shared by everything that uses int32_t lists, so the test compares with the
    // number in use at its start and does not expect zero.
    const int32_t othersInUse = SharedListPool<int32_t>::Pool()->get_inUseCount();
    IntList* list = SharedListPool<int32_t>::Take();
    for (int32_t i = 0; i < 100; ++i)
        list->Add(i);
    // A hundred items make the list grow. Finding the same capacity after the round trip shows
    // that returning it empties the list but keeps its buffer.
    const int32_t capacity = list->get_Capacity();
    SharedListPool<int32_t>::Return(list);
    IntList* again = SharedListPool<int32_t>::Take();
    EXPECT_EQ(again, list);
    EXPECT_EQ(again->get_Count(), 0);
    EXPECT_EQ(again->get_Capacity(), capacity);
    {
        // Takes a list for the length of this block and gives it back at the closing brace. The
        // in-use count at the end matches the start only if that happens.
        PooledList<int32_t> scoped;
        EXPECT_NE(scoped.get(), again) << "a list in use is not handed out again";
    }
    SharedListPool<int32_t>::Return(again);
    EXPECT_EQ(SharedListPool<int32_t>::Pool()->get_inUseCount(), othersInUse);
}

TEST_F(UiUtility, OrderedSetRemovalMovesTheLastItemIntoTheHole)
{
    auto* set = pravik::New<OrderedSet<System::String*>>();
    System::String* names[] = {System::String::New("a"), System::String::New("b"), System::String::New("c"),
                               System::String::New("d")};
    for (System::String* name : names)
        EXPECT_TRUE(set->AddIfAbsent(name));
    EXPECT_FALSE(set->AddIfAbsent(System::String::New("c"))) << "equal strings are one item";
    // From a, b, c, d the last item moves into slot 1, giving a, d, c. Removal does not shift the
    // items behind the hole, so it does not keep the order.
    EXPECT_TRUE(set->Remove(names[1]));
    EXPECT_FALSE(set->Remove(names[1]));
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "d", "c"}));
    set->RemoveAt(2);
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "d"})) << "the last position simply goes";
    EXPECT_FALSE(set->Contains(names[2]));
    EXPECT_EQ(set->IndexOf(names[2]), -1);

    set->Add(names[2]);
    set->Add(names[1]);
    // The set holds a, d, c, b at this point. Sorting moves items to new positions, so the map has
    // to be brought up to date as well, which Items checks.
    set->SortBy(pravik::NewDelegate<OrderedSet<System::String*>::Comparison>(
        [](System::String* x, System::String* y) { return System::String::CompareOrdinal(x, y); }));
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "b", "c", "d"}));

    // When a is removed, d moves into slot 0 and fails the test too. A pass that stepped on
    // without looking at slot 0 again would leave d in the set.
    set->RemoveWhere(pravik::NewDelegate<OrderedSet<System::String*>::Predicate>(
        [](System::String* s) { return s->ToUtf8() != "b"; }));
    EXPECT_EQ(Items(set), (std::vector<std::string>{"b"})) << "the item moved into a hole is tested too";
    EXPECT_FALSE(set->get_IsReadOnly());
    set->Clear();
    EXPECT_EQ(set->get_Count(), 0);
    EXPECT_FALSE(set->Contains(names[1]));
}

// A duplicate must fail before the list changes, or list and map disagree.
TEST_F(UiUtility, OrderedSetRefusesDuplicatesBeforeChangingAnything)
{
    auto* set = pravik::New<OrderedSet<int32_t>>();
    set->Add(1);
    set->Add(2);
    set->Add(3);
    EXPECT_THROW(set->Add(2), pravik::ManagedException);
    EXPECT_EQ(set->get_Count(), 3);
    // The value 3 already sits at index 2, so storing it at index 0 would make it appear twice.
    // The checks after this confirm that both slots kept their contents.
    EXPECT_THROW(set->set_Item(0, 3), pravik::ManagedException);
    EXPECT_EQ(set->get_Item(0), 1);
    EXPECT_EQ(set->IndexOf(3), 2);
    // Storing the value a slot already holds is not a duplicate and does not throw. Replacing it
    // with 9 on the next line takes 1 out of the map.
    set->set_Item(0, 1);
    set->set_Item(0, 9);
    EXPECT_EQ(set->IndexOf(9), 0);
    EXPECT_EQ(set->IndexOf(1), -1);

    // Inserting at a position and enumerating are both refused with an exception, so callers walk
    // the set by index, as Items does.
    EXPECT_THROW(set->Insert(0, 5), pravik::ManagedException);
    EXPECT_THROW(set->GetEnumerator(), pravik::ManagedException);
    auto* array = pravik::Array<int32_t>::New(4);
    // The set is 9, 2, 3 and fills slots 1 to 3 of the four. Starting at 2 would need a slot 4, so
    // the last call throws.
    set->CopyTo(array, 1);
    EXPECT_EQ(array->Data()[1], 9);
    EXPECT_EQ(array->Data()[3], 3);
    EXPECT_THROW(set->CopyTo(array, 2), pravik::ManagedException);
}

TEST_F(UiUtility, SettersStoreOnlyChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float value = nan;
    EXPECT_FALSE(PropertySetter::SetValueIfChanged(value, nan)) << "NaN equals NaN for a value";
    EXPECT_TRUE(PropertySetter::SetValueIfChanged(value, 1.0f));
    EXPECT_FALSE(PropertySetter::SetValueIfChanged(value, 1.0f));
    int32_t count = 3;
    EXPECT_FALSE(PropertySetter::SetValueIfChanged(count, 3));
    EXPECT_TRUE(PropertySetter::SetValueIfChanged(count, 4));
    EXPECT_EQ(count, 4);

    struct Case
    {
        Color from, to;
        bool changed;
    };
    // Colours are compared channel by channel with float equality, unlike the single float above.
    // A NaN channel differs from itself and counts as a change on every call, while 0 and -0 are
    // equal and do not.
    const Case cases[] = {
        {{1, 0, 0, 1}, {1, 0, 0, 1}, false},     {{1, 0, 0, 1}, {1, 0, 0, 0.5f}, true},
        {{nan, 0, 0, 1}, {nan, 0, 0, 1}, true},  {{0, 0, 0, 1}, {0, 0, nan, 1}, true},
        {{0, 0, 0, 0}, {-0.0f, 0, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        Color field = c.from;
        EXPECT_EQ(PropertySetter::SetColorIfChanged(field, c.to), c.changed);
        if (c.changed)
        {
            EXPECT_TRUE(std::isnan(c.to.b) || field.a == c.to.a) << "a change is stored";
        }
    }
}

TEST_F(UiUtility, ADestroyedEngineObjectCountsAsNullForReferenceSetters)
{
    GameObject* field = nullptr;
    EXPECT_FALSE(PropertySetter::SetReferenceIfChanged(field, static_cast<GameObject*>(nullptr)));
    GameObject* a = Make("a");
    EXPECT_TRUE(PropertySetter::SetReferenceIfChanged(field, a));
    EXPECT_FALSE(PropertySetter::SetReferenceIfChanged(field, a));
    GameObject* b = Make("b");
    EXPECT_TRUE(PropertySetter::SetReferenceIfChanged(field, b));
    TavroEngine::Object::DestroyImmediate(b);
    // The field still points at the destroyed b, which compares equal to null, so setting null is
    // no change and nothing is stored.
    EXPECT_FALSE(PropertySetter::SetReferenceIfChanged(field, static_cast<GameObject*>(nullptr)));
    EXPECT_TRUE(PropertySetter::SetReferenceIfChanged(field, a));

    System::String* text = nullptr;
    EXPECT_TRUE(PropertySetter::SetReferenceIfChanged(text, System::String::New("x")));
    EXPECT_FALSE(PropertySetter::SetReferenceIfChanged(text, System::String::New("x")))
        << "the value's equality";
}

// The player runs and is no editor, so both destroys defer to the end of the
// frame; a game object leaves its parent at once.
class UiDestroy : public UiUtility
{
protected:
    void SetUp() override
    {
        UiUtility::SetUp();
        // Deferred destroys are queued in this manager, so it has to be in the table before a test
        // destroys something.
        m_Calls = dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
        SetManagerPtrInTable(kManagerDelayedCallManager, m_Calls);
    }
    void TearDown() override
    {
        SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
        DestroyObjectUnchecked(m_Calls);
        UiUtility::TearDown();
    }
    // Runs the calls queued for after the update, which is where the deferred destroys take place.
    void EndFrame() { m_Calls->Update(kDelayedCallAfterUpdate); }

    DelayedCallManager* m_Calls = nullptr;
};

TEST_F(UiDestroy, BothDestroysWaitForTheEndOfTheFrameInARunningPlayer)
{
    GameObject* parent = Make("parent");
    GameObject* child = Make("child", parent);
    GameObject* other = Make("other", parent);
    UIObjectUtility::SafeDestroy(child);
    // The parent had two children. The count drops before EndFrame runs, while the child itself is
    // still alive on the next line.
    EXPECT_EQ(parent->get_transform()->get_childCount(), 1) << "taken from its parent at once";
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(child));
    UIObjectUtility::SafeDestroyImmediate(other);
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(other));
    EXPECT_EQ(parent->get_transform()->get_childCount(), 1) << "only SafeDestroy detaches";
    EndFrame();
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(child));
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(other));

    // Null and objects already destroyed are accepted by both functions. The extra EndFrame runs
    // whatever these calls may have queued, and the parent has to survive it.
    UIObjectUtility::SafeDestroy(nullptr);
    UIObjectUtility::SafeDestroyImmediate(nullptr);
    UIObjectUtility::SafeDestroy(child);
    UIObjectUtility::SafeDestroyImmediate(other);
    EndFrame();
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(parent));
}

} // namespace
} // namespace UtilityTests
