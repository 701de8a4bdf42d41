// The UI library's generic helpers over every type it uses them with: the
// object pool's counts and order, the shared list pools of each element
// type the mesh builder and the registries take lists of, the ordered set
// over the three kinds of registry member, and the set-if-changed helpers
// over each kind of property value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/RectOffset.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/UIVertex.h"
#include "managed/ui/clipping/RectClipperRegistry.h"
#include "managed/ui/controls/Selectable.h"
#include "managed/ui/controls/TransitionData.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/layout/GridLayoutGroup.h"
#include "managed/ui/layout/LinearLayoutGroup.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "managed/ui/utility/OrderedSet.h"
#include "managed/ui/utility/PropertySetter.h"
#include "managed/ui/utility/ReusablePool.h"
#include "managed/ui/utility/SharedListPool.h"
#include "platform/pravik/Exception.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace GenericUtilityTests
{

// Adds nothing to Graphic: it is the concrete component that Members<Graphic*>::Make attaches to a
// GameObject, which the set then holds through its Graphic base pointer.
class SetGraphic final : public TavroEngine::UI::Graphic
{
    PRAVIK_OBJECT(SetGraphic, TavroEngine::UI::Graphic)
};

// A plain object, not a component, so a set member of this kind needs no GameObject. The callbacks
// are empty and ElementTransform gives null because the set tests only store, compare and order
// pointers; it would not serve a test that runs a rebuild.
class SetElement final : public pravik::Object, public TavroEngine::UI::ICanvasRebuildable
{
    PRAVIK_OBJECT(SetElement, pravik::Object)
public:
    void RebuildForStage(TavroEngine::UI::CanvasRebuildStage) override {}
    TavroEngine::Transform* ElementTransform() override { return nullptr; }
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    bool IsElementDestroyed() override { return false; }
};

// The counterpart of SetElement for clippers: ApplyClipping does nothing, since the tests use the
// object only as a distinct set member.
class SetClipper final : public pravik::Object, public TavroEngine::UI::IRectClipper
{
    PRAVIK_OBJECT(SetClipper, pravik::Object)
public:
    void ApplyClipping() override {}
};

namespace
{
// These tables hold the addresses of the class getters, not classes, so no class is looked up
// while they are initialised. The class definitions below name them, so they have to come first.
const pravik::ClassGetter kElementInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::ICanvasRebuildable>};
const pravik::ClassGetter kClipperInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::IRectClipper>};
} // namespace
PRAVIK_DEFINE_CLASS(SetGraphic,
                    {.image = "Tests.dll", .nameSpace = "GenericUtilityTests", .name = "SetGraphic"});
PRAVIK_DEFINE_CLASS(SetElement, {.image = "Tests.dll",
                                 .nameSpace = "GenericUtilityTests",
                                 .name = "SetElement",
                                 .interfaces = kElementInterfaces});
PRAVIK_DEFINE_CLASS(SetClipper, {.image = "Tests.dll",
                                 .nameSpace = "GenericUtilityTests",
                                 .name = "SetClipper",
                                 .interfaces = kClipperInterfaces});

namespace
{
using managed_tests::Bound;
using managed_tests::RaisedClass;
using TavroEngine::Color32;
using TavroEngine::Component;
using TavroEngine::GameObject;
using TavroEngine::RectTransform;
using TavroEngine::UIVertex;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;
using TavroEngine::UI::Graphic;
using TavroEngine::UI::ICanvasRebuildable;
using TavroEngine::UI::IRectClipper;
using TavroEngine::UI::OrderedSet;
using TavroEngine::UI::PropertySetter;
using TavroEngine::UI::ReusablePool;
using TavroEngine::UI::SharedListPool;
using IntList = System::Collections::Generic::List<int32_t>;

// ---- the object pool ----

class ObjectPool : public SceneTest
{
};

TEST_F(ObjectPool, CountsFollowAcquireAndRecycleAndTheLastRecycledComesBackFirst)
{
    // With both hooks null, the counts below come from the pool's own work alone.
    auto* pool = pravik::New<ReusablePool<IntList>>(nullptr, nullptr);
    // The order is created, idle, in use. In every check here the third is the first minus the
    // second.
    auto counts = [&] {
        return std::vector<int32_t>{pool->get_createdCount(), pool->get_idleCount(), pool->get_inUseCount()};
    };
    EXPECT_EQ(counts(), (std::vector<int32_t>{0, 0, 0}));
    IntList* a = pool->Acquire();
    EXPECT_EQ(counts(), (std::vector<int32_t>{1, 0, 1}));
    pool->Recycle(a);
    EXPECT_EQ(counts(), (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(pool->Acquire(), a) << "reused, not made";
    EXPECT_EQ(pool->get_createdCount(), 1);

    // The first list is out and the stack is empty, so this call has to make a second one; created
    // is 2 from here on.
    IntList* b = pool->Acquire();
    EXPECT_NE(b, a);
    // The first list goes in before the second, so the second lies on top and the next Acquire
    // must give that one.
    pool->Recycle(a);
    pool->Recycle(b);
    EXPECT_EQ(pool->Acquire(), b) << "last in, first out";
    EXPECT_EQ(pool->Acquire(), a);

    // Only the top of the stack is compared: A, B, A is no double recycle.
    ReportCapture reports;
    // Both lists are out at this point. When the first one comes back again the top of the stack
    // is the second, so the comparison with the top finds no match and nothing is reported.
    pool->Recycle(a);
    pool->Recycle(b);
    pool->Recycle(a);
    EXPECT_EQ(reports.CountContaining("returned to its pool twice"), 0);
    // The stack now holds three entries for two objects, one of them listed twice. In use is
    // worked out as 2 created minus 3 idle, which gives -1.
    EXPECT_EQ(pool->get_idleCount(), 3);
    EXPECT_EQ(pool->get_inUseCount(), -1) << "more recycled than made: nothing checks it";
}

TEST_F(ObjectPool, TheAcquireHookRunsOnNewAndReusedObjectsAndTheRecycleHookBeforeThePush)
{
    using Pool = ReusablePool<IntList>;
    // Static because the hooks are lambdas without captures and can reach no local of the test.
    // The pool is assigned after both delegates are made, which works because the recycle hook
    // reads it only when it runs.
    static Pool* s_Pool;
    static std::vector<std::string>* s_Hooks;
    std::vector<std::string> hooks;
    s_Hooks = &hooks;
    auto* onAcquire = pravik::NewDelegate<Pool::Hook>(
        [](IntList* list) { s_Hooks->push_back("acquire " + std::to_string(list->get_Count())); });
    auto* onRecycle = pravik::NewDelegate<Pool::Hook>(
        [](IntList*) { s_Hooks->push_back("recycle, idle " + std::to_string(s_Pool->get_idleCount())); });
    EXPECT_EQ(std::string(pravik::ClassOf<Pool::Hook>()->decl.name), "ScriptAction`1")
        << "the hooks are the engine's callbacks";
    s_Pool = pravik::New<Pool>(onAcquire, onRecycle);
    IntList* list = s_Pool->Acquire();
    // The one item marks the list: it is still there when the list is handed out again, so the
    // third hook entry reads "acquire 1" rather than "acquire 0".
    list->Add(1);
    s_Pool->Recycle(list);
    s_Pool->Acquire();
    // "recycle, idle 0" fixes the order inside Recycle. Were the list pushed before the hook ran,
    // the hook would read an idle count of 1.
    EXPECT_EQ(hooks, (std::vector<std::string>{"acquire 0", "recycle, idle 0", "acquire 1"}))
        << "no hook empties the list here; the recycle hook sees the stack before the push";
    s_Pool = nullptr;
}

// ---- the shared list pools, one per element type ----

template <typename T> T Item(int32_t i);
// Each specialisation builds the i-th test value of its element type. The value types give equal
// bytes for equal i, which is what SameItem relies on; the pointer types give a new object on
// every call.
template <> int32_t Item<int32_t>(int32_t i)
{
    return i * 3;
}
// The test asks for i up to 39, so the channels reach at most 41 and the narrowing to a byte loses
// nothing.
template <> Color32 Item<Color32>(int32_t i)
{
    return Color32(uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 255);
}
template <> Vector2 Item<Vector2>(int32_t i)
{
    return Vector2(float(i), -float(i));
}
template <> Vector3 Item<Vector3>(int32_t i)
{
    return Vector3(float(i), 0.5f, -float(i));
}
template <> Vector4 Item<Vector4>(int32_t i)
{
    return Vector4(float(i), 1, 2, -1);
}
// Starting from simpleVert gives the fields not set here the same contents in every vertex, so two
// vertices made for one i can be compared byte by byte.
template <> UIVertex Item<UIVertex>(int32_t i)
{
    UIVertex v = UIVertex::simpleVert;
    v.position = Vector3(float(i), float(i), 0);
    v.uv0 = Vector2(0.5f, float(i));
    return v;
}
// Returns the transform of a new GameObject as its Component base. Two calls with the same i give
// two different transforms.
template <> Component* Item<Component*>(int32_t i)
{
    auto* made = pravik::New<GameObject>(System::String::New(("item " + std::to_string(i)).c_str()));
    return made->get_transform();
}
// Makes a new string each time, so equal text does not mean an equal pointer here.
template <> System::String* Item<System::String*>(int32_t i)
{
    return System::String::New(std::to_string(i).c_str());
}

// Pointers are the same only when they are identical; values are the same when all their bytes
// match. Byte comparison is stricter than a type's own equality: it tells +0 from -0 and treats a
// NaN as equal to the same NaN.
template <typename T> bool SameItem(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>)
        return a == b;
    else
        return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Has no state of its own. It only gives every element type a test that runs inside a scene, which
// the transforms made for Component* need.
template <typename T> class SharedLists : public SceneTest
{
};
using ListElementTypes =
    testing::Types<int32_t, Color32, Vector2, Vector3, Vector4, UIVertex, Component*, System::String*>;
TYPED_TEST_SUITE(SharedLists, ListElementTypes);

// Runs once for each type in ListElementTypes, each time against that type's own pool. It takes a
// list, grows it, returns it and takes it again, then checks that a second list differs from the
// one still out.
TYPED_TEST(SharedLists, AListComesBackEmptyWithItsCapacityAndNotWhileInUse)
{
    using T = TypeParam;
    // The pool is shared by the whole program, so lists may already be out when the test starts.
    // The closing check compares with this number and not with zero.
    const int32_t othersInUse = SharedListPool<T>::Pool()->get_inUseCount();
    auto* list = SharedListPool<T>::Take();
    EXPECT_EQ(list->get_Count(), 0);
    // Forty items make the list allocate storage, so that the capacity check after the return has
    // something to lose.
    for (int32_t i = 0; i < 40; ++i)
        list->Add(Item<T>(i));
    EXPECT_TRUE(SameItem(list->get_Item(39), list->get_Item(39)));
    // Read while the list is still taken. After Return the list belongs to the pool, and the next
    // taker may be any other code.
    const int32_t capacity = list->get_Capacity();
    SharedListPool<T>::Return(list);
    EXPECT_EQ(list->get_Count(), 0) << "emptied on the way in";

    auto* again = SharedListPool<T>::Take();
    // The list just returned lies on top of the stack, so the next Take must give the same object
    // with its storage kept.
    EXPECT_EQ(again, list);
    EXPECT_EQ(again->get_Count(), 0);
    EXPECT_EQ(again->get_Capacity(), capacity);
    auto* second = SharedListPool<T>::Take();
    EXPECT_NE(second, again) << "a list in use is not handed out";
    second->Add(Item<T>(1));
    // For pointer types Item makes a second object here, which can never be identical to the
    // stored one, so the second half of the condition lets those types pass. Value types are held
    // to equal bytes.
    EXPECT_TRUE(SameItem(second->get_Item(0), Item<T>(1)) || std::is_pointer_v<T>);
    // Both lists go back, or the in-use count below would stay above the number read at the start.
    SharedListPool<T>::Return(second);
    SharedListPool<T>::Return(again);
    EXPECT_EQ(SharedListPool<T>::Pool()->get_inUseCount(), othersInUse);

    // Null fails in the emptying hook, before the stack changes.
    const int32_t idle = SharedListPool<T>::Pool()->get_idleCount();
    EXPECT_EQ(RaisedClass([] { SharedListPool<T>::Return(nullptr); }), "NullReferenceException");
    EXPECT_EQ(SharedListPool<T>::Pool()->get_idleCount(), idle);
}

// ---- the ordered set over the registries' member kinds ----

// Four distinct members a, b, k, d of each kind.
template <typename T> struct Members;
// The index is left unnamed because it is not needed: each call makes a new object, and that alone
// makes the members distinct.
template <> struct Members<ICanvasRebuildable*>
{
    static ICanvasRebuildable* Make(int32_t) { return pravik::New<SetElement>(); }
};
template <> struct Members<IRectClipper*>
{
    static IRectClipper* Make(int32_t) { return pravik::New<SetClipper>(); }
};
// A graphic is a component, so each one gets a GameObject of its own. The index only goes into the
// object's name.
template <> struct Members<Graphic*>
{
    static Graphic* Make(int32_t i)
    {
        // The type array makes the GameObject start out with a RectTransform, before the graphic
        // is added to it.
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made =
            pravik::New<GameObject>(System::String::New(("graphic " + std::to_string(i)).c_str()), types);
        return made->AddComponent<SetGraphic>();
    }
};

// Each test gets four new members and an empty set. m_Members keeps the order of making, which the
// sort test also uses as its expected result.
template <typename T> class OrderedSets : public SceneTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the Graphic* members are made as components on new
        // GameObjects.
        SceneTest::SetUp();
        for (int32_t i = 0; i < 4; ++i)
            m_Members.push_back(Members<T>::Make(i));
        m_Set = pravik::New<OrderedSet<T>>();
    }
    T A() const { return m_Members[0]; }
    T B() const { return m_Members[1]; }
    T K() const { return m_Members[2]; }
    T D() const { return m_Members[3]; }
    // Replaces the contents, so a test may call it several times. Add raises on null and on an
    // item already present, so the items given must be distinct and not null.
    void Fill(std::initializer_list<T> items)
    {
        m_Set->Clear();
        for (T item : items)
            m_Set->Add(item);
    }
    // The items in order, each checked against the index map.
    std::vector<T> Items()
    {
        std::vector<T> items;
        // Walks by position because GetEnumerator on this set always raises. Checking IndexOf at
        // each step means every test that compares Items() also checks the map.
        for (int32_t i = 0; i < m_Set->get_Count(); ++i)
        {
            items.push_back(m_Set->get_Item(i));
            EXPECT_EQ(m_Set->IndexOf(m_Set->get_Item(i)), i) << "the map follows the list";
        }
        return items;
    }

    std::vector<T> m_Members;
    OrderedSet<T>* m_Set = nullptr;
};
using MemberTypes = testing::Types<ICanvasRebuildable*, Graphic*, IRectClipper*>;
TYPED_TEST_SUITE(OrderedSets, MemberTypes);

TYPED_TEST(OrderedSets, RemovalMovesTheLastItemIntoTheHoleAndNeverShiftsTheRest)
{
    auto* set = this->m_Set;
    this->Fill({this->A(), this->B(), this->K()});
    // From A, B, K, removing position 0 moves the last item K there and drops position 2, leaving
    // K, B. Shifting would have left B, K instead.
    EXPECT_TRUE(set->Remove(this->A()));
    EXPECT_EQ(this->Items(), (std::vector{this->K(), this->B()}));
    EXPECT_EQ(set->IndexOf(this->K()), 0);
    EXPECT_FALSE(set->Remove(this->A())) << "absent";
    EXPECT_EQ(set->IndexOf(this->A()), -1);
    EXPECT_FALSE(set->Contains(this->A()));

    // Position 1 is the last of two, so no other item has to move and K keeps index 0.
    set->RemoveAt(1);
    EXPECT_EQ(this->Items(), (std::vector{this->K()})) << "the last position simply goes";
    // AddIfAbsent answers a duplicate with false, where Add raises ArgumentException for it.
    EXPECT_FALSE(set->AddIfAbsent(this->K()));
    EXPECT_EQ(set->get_Count(), 1);
    EXPECT_TRUE(set->AddIfAbsent(this->D()));
    EXPECT_EQ(this->Items(), (std::vector{this->K(), this->D()}));
    // The set holds two items, so 2 is the first position past the end; -1 tests the other side of
    // the range.
    EXPECT_EQ(RaisedClass([&] { set->RemoveAt(2); }), "ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedClass([&] { set->get_Item(-1); }), "ArgumentOutOfRangeException");
}

TYPED_TEST(OrderedSets, WritingAPositionReplacesItsItemAndADuplicateChangesNothing)
{
    auto* set = this->m_Set;
    this->Fill({this->A(), this->B(), this->K()});
    // The old item has to leave the map as the new one enters it: B must no longer be found and D
    // must be found at 1, while the count stays 3.
    set->set_Item(1, this->D());
    EXPECT_EQ(this->Items(), (std::vector{this->A(), this->D(), this->K()}));
    EXPECT_EQ(set->IndexOf(this->D()), 1);
    EXPECT_FALSE(set->Contains(this->B()));

    // Present elsewhere, or added again: refused before list or map change.
    EXPECT_EQ(RaisedClass([&] { set->set_Item(0, this->K()); }), "ArgumentException");
    // A still sits at position 0 after the write above, so adding it is a true duplicate.
    EXPECT_EQ(RaisedClass([&] { set->Add(this->A()); }), "ArgumentException");
    EXPECT_EQ(this->Items(), (std::vector{this->A(), this->D(), this->K()}));
    // K already holds position 2. An item found at the very position being written is not a
    // duplicate, so this must succeed without a change.
    set->set_Item(2, this->K());
    EXPECT_EQ(this->Items(), (std::vector{this->A(), this->D(), this->K()}))
        << "the same item in its own place";

    // Null is refused by the lookups as well as by the changes: Contains and IndexOf raise rather
    // than answer false or -1. The count of 3 at the end shows that none of the calls altered the
    // set.
    EXPECT_EQ(RaisedClass([&] { set->Add(nullptr); }), "ArgumentNullException");
    EXPECT_EQ(RaisedClass([&] { set->AddIfAbsent(nullptr); }), "ArgumentNullException");
    EXPECT_EQ(RaisedClass([&] { set->Remove(nullptr); }), "ArgumentNullException");
    EXPECT_EQ(RaisedClass([&] { set->Contains(nullptr); }), "ArgumentNullException");
    EXPECT_EQ(RaisedClass([&] { set->IndexOf(nullptr); }), "ArgumentNullException");
    EXPECT_EQ(set->get_Count(), 3);
}

TYPED_TEST(OrderedSets, RemoveWhereTestsTheMovedItemAndSortRemapsEveryPosition)
{
    using T = TypeParam;
    using Set = OrderedSet<T>;
    auto* set = this->m_Set;
    // Static so that the predicate, a lambda without captures, can read it. The test body is a
    // template, so each member type has its own copy.
    static T s_Keep;
    this->Fill({this->A(), this->B(), this->K()});
    s_Keep = this->B();
    // Of A, B, K only B stays. Removing A moves K into position 0, so a forward walk that then
    // stepped on to position 1 would never test K and would leave it in the set.
    set->RemoveWhere(pravik::NewDelegate<typename Set::Predicate>([](T item) { return item != s_Keep; }));
    EXPECT_EQ(this->Items(), (std::vector{this->B()}));
    set->RemoveWhere(pravik::NewDelegate<typename Set::Predicate>([](T) { return true; }));
    EXPECT_EQ(set->get_Count(), 0);
    set->RemoveWhere(nullptr) /* empty: the predicate is never asked */;
    this->Fill({this->A()});
    // With one item present the null predicate has to be called, so the same argument that passed
    // on the empty set now raises.
    EXPECT_EQ(RaisedClass([&] { set->RemoveWhere(nullptr); }), "NullReferenceException");

    // Sorted by the members' order of making, from the reverse.
    static std::vector<T>* s_Order;
    // Points at the fixture's vector instead of copying it, so the comparison ranks the very
    // members the set holds.
    s_Order = &this->m_Members;
    // Starting from the exact reverse means that every item must change its position, and so its
    // entry in the map.
    this->Fill({this->D(), this->K(), this->B(), this->A()});
    set->SortBy(pravik::NewDelegate<typename Set::Comparison>(
        [](T x, T y)
        {
            auto at = [](T item)
            { return std::find(s_Order->begin(), s_Order->end(), item) - s_Order->begin(); };
            // The sign carries the order: D against A gives 3 - 0 = 3, so D sorts after A. Every
            // item in the set is also in m_Members, so each search finds its item.
            return int32_t(at(x) - at(y));
        }));
    // Items() also checks IndexOf for all four positions, which would fail if the sort reordered
    // the list and left the map as it was.
    EXPECT_EQ(this->Items(), this->m_Members);
    EXPECT_EQ(RaisedClass([&] { set->SortBy(nullptr); }), "NullReferenceException");
    EXPECT_EQ(set->get_Count(), 4);
    // The statics outlive the test while the members and the vector do not, so neither may keep
    // pointing at them.
    s_Keep = nullptr;
    s_Order = nullptr;
}

TYPED_TEST(OrderedSets, InsertAndEnumerationAlwaysFailAndCopyToKeepsTheOrder)
{
    auto* set = this->m_Set;
    this->Fill({this->A(), this->B()});
    // Positions inside, at the end and outside the range all raise the same exception, so the
    // refusal does not depend on the index.
    for (int32_t at : {0, 1, 2, -1, 100})
        EXPECT_EQ(RaisedClass([&] { set->Insert(at, this->K()); }), "NotSupportedException") << at;
    EXPECT_EQ(RaisedClass([&] { set->GetEnumerator(); }), "NotImplementedException");
    EXPECT_EQ(this->Items(), (std::vector{this->A(), this->B()}));
    EXPECT_FALSE(set->get_IsReadOnly());

    // A new array holds null in every element, so the null left at index 0 shows that copying
    // began at index 1.
    auto* array = pravik::Array<TypeParam>::New(3);
    set->CopyTo(array, 1);
    EXPECT_EQ(array->Data()[0], nullptr);
    EXPECT_EQ(array->Data()[1], this->A());
    EXPECT_EQ(array->Data()[2], this->B());
    // Two items copied from index 2 would need four elements and the array has three.
    EXPECT_EQ(RaisedClass([&] { set->CopyTo(array, 2); }), "ArgumentException");
    // Clear must empty the map along with the list; the Contains check below would find a leftover
    // entry.
    set->Clear();
    EXPECT_EQ(set->get_Count(), 0);
    EXPECT_FALSE(set->Contains(this->A()));
}

// ---- set-if-changed over each kind of property value ----

enum class Direction : int32_t
{
    Left = 0,
    Right = 1,
};

// A settings record whose typed equality ignores its scratch field: the
// setter must ask it, not compare bytes.
struct Settings
{
    float fade;
    int32_t mode;
    // Left out of Equals on purpose of the test: two records that differ only here have different
    // bytes but count as equal.
    int32_t scratch;
    bool Equals(const Settings& other) const { return fade == other.fade && mode == other.mode; }
};

struct ValueCase
{
    const char* what;
    bool changed;
};

// Checks both the setter's answer and what the field holds afterwards. When no change is expected,
// the field must keep the bytes of the old value even though the new one compares equal.
template <typename T> void ExpectSetter(T from, T to, bool changed, const char* what)
{
    T field = from;
    EXPECT_EQ(PropertySetter::SetValueIfChanged(field, to), changed) << what;
    T expected = changed ? to : from;
    // Bytes are compared because == could not decide these cases: it would call a stored -0 equal
    // to the old +0, and it would call a NaN different from itself.
    EXPECT_EQ(std::memcmp(&field, &expected, sizeof(T)), 0) << what << ": stored only on a change";
}

TEST(ChangeSetters, ValuesCompareByTheirOwnEquality)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ExpectSetter<bool>(true, true, false, "bool same");
    ExpectSetter<bool>(true, false, true, "bool changed");
    ExpectSetter<char16_t>(u'a', u'a', false, "char same");
    ExpectSetter<char16_t>(u'a', u'b', true, "char changed");
    ExpectSetter<int32_t>(3, 3, false, "int same");
    ExpectSetter<int32_t>(3, -3, true, "int changed");
    // With a plain != test NaN would count as changed on every call, so a property holding NaN
    // would be marked again each time it was set.
    ExpectSetter<float>(nan, nan, false, "NaN to NaN");
    ExpectSetter<float>(0.0f, -0.0f, false, "+0 to -0");
    ExpectSetter<float>(1.0f, nan, true, "1 to NaN");
    // The literal rounds to the float directly above 1, so even the smallest step counts as a
    // change.
    ExpectSetter<float>(1.0f, 1.0000001f, true, "the next float");
    ExpectSetter<Direction>(Direction::Left, Direction::Left, false, "enum same");
    ExpectSetter<Direction>(Direction::Left, Direction::Right, true, "enum changed");
    ExpectSetter<Vector2>(Vector2(nan, 1), Vector2(nan, 1), false, "vector NaN axis");
    ExpectSetter<Vector2>(Vector2(0, 1), Vector2(-0.0f, 1), false, "vector -0 axis");
    // The vector's == is approximate and would call these two equal; the setter must still see the
    // change, so it cannot be using that operator.
    ExpectSetter<Vector2>(Vector2(1, 1), Vector2(1, 1.000001f), true, "vector closer than its == tolerance");
    // Only scratch differs, 5 against 9. The field must still hold 5 afterwards, since the record
    // as a whole was judged equal.
    ExpectSetter<Settings>(Settings{0.1f, 1, 5}, Settings{0.1f, 1, 9}, false, "typed equality says same");
    ExpectSetter<Settings>(Settings{0.1f, 1, 5}, Settings{0.2f, 1, 5}, true, "typed equality says changed");
}

// The selectable's three settings records: colours by the engine's colour
// equality, multiplier and fade exactly, selectables and sprites as engine
// objects (a destroyed one equals none).
TEST(ChangeSetters, SelectableSettingsRecordsCompareByTheirTypedEquality)
{
    using TavroEngine::UI::Navigation;
    using TavroEngine::UI::Selectable;
    using TavroEngine::UI::SpriteState;
    using TavroEngine::UI::TransitionColors;
    const TransitionColors standard = TransitionColors::StandardTransitionColors();
    TransitionColors colours = standard;
    TransitionColors nearly = standard;
    nearly.normalColor.r += 1e-7f;
    EXPECT_FALSE(PropertySetter::SetValueIfChanged(colours, nearly)) << "within the colour equality";
    EXPECT_EQ(colours.normalColor.r, standard.normalColor.r) << "not stored";
    TransitionColors stronger = standard;
    // A single float step. Unlike the colours, the multiplier has no tolerance, so this has to
    // count as a change.
    stronger.colourMultiplier = std::nextafter(standard.colourMultiplier, 2.0f);
    EXPECT_TRUE(PropertySetter::SetValueIfChanged(colours, stronger));
    EXPECT_EQ(colours.colourMultiplier, stronger.colourMultiplier);
    // Built from the record just stored, so that fadeDuration is the only field that differs in
    // the next call.
    TransitionColors slower = stronger;
    slower.fadeDuration = std::nextafter(stronger.fadeDuration, 1.0f);
    EXPECT_TRUE(PropertySetter::SetValueIfChanged(colours, slower));

    auto* live = Bound<Selectable>(51);
    auto* gone = Bound<Selectable>(52);
    // Clearing the cached native pointer makes the managed object count as destroyed although the
    // reference to it is not null.
    gone->m_CachedPtr.m_value = nullptr;
    Navigation navigation = Navigation::get_defaultNavigation();
    navigation.m_SelectOnUp = gone;
    Navigation none = Navigation::get_defaultNavigation();
    EXPECT_FALSE(PropertySetter::SetValueIfChanged(navigation, none)) << "destroyed equals none";
    // The setter saw no difference, so it stored nothing and the reference to the destroyed object
    // stays in the record.
    EXPECT_EQ(navigation.m_SelectOnUp, gone);
    Navigation linked = none;
    linked.m_ExplicitRight = live;
    EXPECT_TRUE(PropertySetter::SetValueIfChanged(navigation, linked));
    EXPECT_EQ(navigation.m_ExplicitRight, live);
    Navigation moded = linked;
    // Adding 1 to the mode held gives a different mode whatever the default is, with all other
    // fields left equal.
    moded.m_NavigationMode =
        static_cast<TavroEngine::UI::NavigationMode>(int32_t(linked.m_NavigationMode) + 1);
    EXPECT_TRUE(PropertySetter::SetValueIfChanged(navigation, moded));

    auto* sprite = Bound<TavroEngine::Sprite>(61);
    auto* goneSprite = Bound<TavroEngine::Sprite>(62);
    goneSprite->m_CachedPtr.m_value = nullptr;
    SpriteState sprites{};
    sprites.disabledStateSprite = goneSprite;
    EXPECT_FALSE(PropertySetter::SetValueIfChanged(sprites, SpriteState{}));
    EXPECT_EQ(sprites.disabledStateSprite, goneSprite);
    SpriteState pressed{};
    pressed.pressedStateSprite = sprite;
    EXPECT_TRUE(PropertySetter::SetValueIfChanged(sprites, pressed));
    EXPECT_EQ(sprites.pressedStateSprite, sprite);
    // A change stores the whole record, not only the field that differs: pressed has no disabled
    // sprite, so the destroyed one kept until now is replaced by null.
    EXPECT_EQ(sprites.disabledStateSprite, nullptr);
}

// Every kind of layout group property: stored and marked only on a change,
// stored without a mark while the group is inactive.
class LayoutProperties : public SceneTest
{
protected:
    // The grid and the row sit on separate GameObjects, and each case uses whichever of them has
    // the property it tests.
    struct Groups
    {
        TavroEngine::UI::GridLayoutGroup* grid;
        TavroEngine::UI::HorizontalLayoutGroup* row;
    };
    // One kind of property as plain functions, so that one loop can run all of them. changed must
    // answer false for a new group and true once change has run, or the loop's checks prove
    // nothing.
    struct Case
    {
        const char* what;
        void (*again)(Groups&);  // sets the value the group holds
        void (*change)(Groups&); // sets another
        bool (*changed)(Groups&);
    };

    void TearDown() override
    {
        // The queue is shared through the registry's single instance, so marks left by a test are
        // dropped before the groups they refer to are destroyed.
        Queue()->Clear();
        for (GameObject* made : m_Made)
            if (TavroEngine::Object::op_Implicit(made))
                TavroEngine::Object::DestroyImmediate(made);
        SceneTest::TearDown();
    }
    static TavroEngine::UI::CanvasRebuildRegistry::Queue* Queue()
    {
        return TavroEngine::UI::CanvasRebuildRegistry::get_instance()->m_LayoutQueue;
    }
    // Makes a new pair with default values. The objects are recorded in m_Made, so pairs from
    // earlier cases live on until TearDown.
    Groups Make(bool active)
    {
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* gridObject = pravik::New<GameObject>(System::String::New("grid"), types);
        auto* rowObject = pravik::New<GameObject>(System::String::New("row"), types);
        m_Made.push_back(gridObject);
        m_Made.push_back(rowObject);
        Groups groups{gridObject->AddComponent<TavroEngine::UI::GridLayoutGroup>(),
                      rowObject->AddComponent<TavroEngine::UI::HorizontalLayoutGroup>()};
        gridObject->SetActive(active);
        rowObject->SetActive(active);
        // Clearing comes last because adding the components and switching the objects can mark the
        // groups too; a later count must show only what the setters did.
        Queue()->Clear();
        return groups;
    }

    std::vector<GameObject*> m_Made;
};

TEST_F(LayoutProperties, EachKindIsStoredAndMarkedOnlyOnAChangeAndNeverMarkedWhileInactive)
{
    using namespace TavroEngine::UI;
    // Static so that the reference case's lambdas, which capture nothing, can reach it.
    static TavroEngine::RectOffset* s_Padding;
    s_Padding = pravik::New<TavroEngine::RectOffset>();
    // Several changed functions compare with the starting value, so they depend on the groups'
    // defaults: a fixed line count of 2, which change turns into 5, a cell height of 100 and
    // expandChildWidth being true. A different default makes the first changed check fail. The
    // float case stores NaN so that setting it again tests NaN against NaN.
    const Case cases[] = {
        {"bool", [](Groups& g) { g.row->set_expandChildWidth(g.row->get_expandChildWidth()); },
         [](Groups& g) { g.row->set_expandChildWidth(!g.row->get_expandChildWidth()); },
         [](Groups& g) { return !g.row->get_expandChildWidth(); }},
        {"int", [](Groups& g) { g.grid->set_fixedLineCount(g.grid->get_fixedLineCount()); },
         [](Groups& g) { g.grid->set_fixedLineCount(g.grid->get_fixedLineCount() + 3); },
         [](Groups& g) { return g.grid->get_fixedLineCount() != 2; }},
        {"float", [](Groups& g) { g.row->set_spacing(g.row->get_spacing()); },
         [](Groups& g) { g.row->set_spacing(std::numeric_limits<float>::quiet_NaN()); },
         [](Groups& g) { return std::isnan(g.row->get_spacing()); }},
        {"vector", [](Groups& g) { g.grid->set_cellSize(g.grid->get_cellSize()); },
         // One step of the float: inside the vector's approximate ==.
         [](Groups& g) { g.grid->set_cellSize(Vector2(100.0f, std::nextafter(100.0f, 200.0f))); },
         [](Groups& g) { return g.grid->get_cellSize().y != 100.0f; }},
        {"corner", [](Groups& g) { g.grid->set_originCorner(g.grid->get_originCorner()); },
         [](Groups& g) { g.grid->set_originCorner(GridStartCorner::BottomRight); },
         [](Groups& g) { return g.grid->get_originCorner() == GridStartCorner::BottomRight; }},
        {"axis", [](Groups& g) { g.grid->set_fillAxis(g.grid->get_fillAxis()); },
         [](Groups& g) { g.grid->set_fillAxis(GridFillAxis::ColumnsFirst); },
         [](Groups& g) { return g.grid->get_fillAxis() == GridFillAxis::ColumnsFirst; }},
        {"constraint", [](Groups& g) { g.grid->set_constraint(g.grid->get_constraint()); },
         [](Groups& g) { g.grid->set_constraint(GridConstraint::FixedRows); },
         [](Groups& g) { return g.grid->get_constraint() == GridConstraint::FixedRows; }},
        {"engine enumeration", [](Groups& g) { g.row->set_childAlignment(g.row->get_childAlignment()); },
         [](Groups& g) { g.row->set_childAlignment(TavroEngine::TextAnchor::LowerRight); },
         [](Groups& g) { return g.row->get_childAlignment() == TavroEngine::TextAnchor::LowerRight; }},
        {"reference", [](Groups& g) { g.row->set_padding(g.row->get_padding()); },
         [](Groups& g) { g.row->set_padding(s_Padding); },
         [](Groups& g) { return g.row->get_padding() == s_Padding; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Groups active = Make(true);
        c.again(active);
        EXPECT_EQ(Queue()->get_Count(), 0) << "unchanged: no mark";
        // Shows that the starting value is not already the changed one, so the later true can only
        // come from change.
        EXPECT_FALSE(c.changed(active));
        c.change(active);
        EXPECT_TRUE(c.changed(active));
        // One mark, for the one group whose property was set; its partner in the pair is not
        // touched.
        EXPECT_EQ(Queue()->get_Count(), 1);
        Queue()->Clear();
        // again reads the value back from the group, so this time it sets the changed value, not
        // the default.
        c.again(active);
        EXPECT_EQ(Queue()->get_Count(), 0) << "the new value again: no mark (NaN equals NaN)";

        // A new pair is needed because the active one already holds the changed value. Making it
        // also clears the queue.
        Groups inactive = Make(false);
        c.change(inactive);
        EXPECT_TRUE(c.changed(inactive)) << "stored while inactive";
        EXPECT_EQ(Queue()->get_Count(), 0) << "but not marked";
    }
    s_Padding = nullptr;
}

TEST(ChangeSetters, ReferencesCompareNoneFirstThenTheCurrentValuesEquality)
{
    System::String* text = nullptr;
    // With null on both sides there is nothing to store and no object whose equality could be
    // asked, so null has to be handled before the comparison.
    EXPECT_FALSE(PropertySetter::SetReferenceIfChanged(text, static_cast<System::String*>(nullptr)));
    EXPECT_EQ(text, nullptr);
    System::String* x = System::String::New("x");
    EXPECT_TRUE(PropertySetter::SetReferenceIfChanged(text, x));
    EXPECT_EQ(text, x);
    // A second string with the same characters counts as no change, so the field keeps pointing at
    // the first one. Comparing pointers alone would have stored the new string.
    EXPECT_FALSE(PropertySetter::SetReferenceIfChanged(text, System::String::New("x")));
    EXPECT_EQ(text, x) << "an equal value is not stored";
    // Going from a value to null is a change, and null is stored like any other value.
    EXPECT_TRUE(PropertySetter::SetReferenceIfChanged(text, static_cast<System::String*>(nullptr)));
    EXPECT_EQ(text, nullptr);
}

} // namespace
} // namespace GenericUtilityTests
