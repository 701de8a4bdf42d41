// The class library's generic collections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/StringComparer.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/HashSet.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/collections/Queue.h"

namespace
{

// What a C# foreach over the collection sees.
template <typename C> auto ForEach(C* c)
{
    // Takes the type that dereferencing begin() gives and strips reference and const, so the
    // vector holds plain copies of the elements in the order of the walk.
    std::vector<std::remove_cvref_t<decltype(*c->begin())>> out;
    for (auto v : *c)
        out.push_back(v);
    return out;
}

// Passes only when f raises a managed exception of exactly the given class. Both failures are
// non-fatal, so the rest of the calling test still runs.
template <typename F> void ExpectManaged(F&& f, pravik::ClassInfo* kind)
{
    try
    {
        f();
        // Reached only when f returned normally; without this line a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
    }
    catch (const pravik::ManagedException& e)
    {
        EXPECT_EQ(e.Get()->GetClass(), kind);
    }
}

TEST(List, LayoutIsItemsSizeVersionAndItemsIsTheSecondField)
{
    auto* list = pravik::New<pravik::List<int32_t>>();
    list->Add(5);
    list->Add(6);
    // Reads the object by raw offsets, as code that knows only the memory layout would: the items
    // array at 16, the size at 24 and the version at 28. Moving or reordering the fields breaks
    // such readers.
    auto* bytes = reinterpret_cast<char*>(list);
    auto* items = *reinterpret_cast<System::Array**>(bytes + 16);
    EXPECT_EQ(items, list->_items);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(bytes + 24), 2);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(bytes + 28), 2); // one change per Add
    // Array elements start 32 bytes into the array object, so the second 4-byte element is at 36.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(items) + 32 + 4), 6);

    PravikClass* k = pravik_object_get_class(list);
    EXPECT_STREQ(pravik_class_get_name(k), "List`1");
    EXPECT_EQ(pravik_class_get_image(k), pravik_get_corlib());
    // An instantiation such as List<int> is inflated but not generic; the open definition looked
    // up by name is the generic one. They are two separate classes.
    EXPECT_TRUE(pravik_class_is_inflated(k));
    EXPECT_FALSE(pravik_class_is_generic(k));
    PravikClass* definition =
        pravik_class_from_name(pravik_get_corlib(), "System.Collections.Generic", "List`1");
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(pravik_class_is_generic(definition));
    EXPECT_NE(definition, k);
    // The iterator carries the walk's state between calls and has to start as null. The first call
    // steps over the first field, and the second call returns the items array.
    void* iter = nullptr;
    pravik_class_get_fields(k, &iter);
    PravikField* second = pravik_class_get_fields(k, &iter);
    EXPECT_EQ(pravik_field_get_offset(second), 16u);
    // The field has to be typed as an array of the actual element, int here, and not of an open
    // type parameter.
    EXPECT_EQ(pravik_type_get_type(pravik_field_get_type(second)), pravik::kTypeSzArray);
    EXPECT_EQ(pravik_type_get_class_or_element_class(pravik_field_get_type(second)),
              pravik::ClassOf<int32_t>());
    EXPECT_EQ(pravik_type_get_type(pravik_class_get_type(k)), pravik::kTypeGenericInst);
    // The text belongs to the caller and is released with pravik_free.
    char* name = pravik_type_get_name(pravik_class_get_type(k));
    EXPECT_STREQ(name, "System.Collections.Generic.List`1<System.Int32>");
    pravik_free(name);
    // One class per instantiation.
    EXPECT_EQ(pravik::ClassOf<pravik::List<int32_t>>(), k);
    // Different element types get different classes, even where both elements are four bytes wide.
    EXPECT_NE(pravik::ClassOf<pravik::List<float>>(), k);
}

TEST(List, AddInsertRemoveAndIndexing)
{
    auto* list = pravik::New<pravik::List<System::String*>>();
    for (const char* s : {"b", "d"})
        list->Add(pravik::Str(s));
    // The list goes from b d to a b d and then, with c put before index 2, to a b c d.
    list->Insert(0, pravik::Str("a"));
    list->Insert(2, pravik::Str("c"));
    EXPECT_EQ(list->Count(), 4);
    EXPECT_TRUE(list->Contains(pravik::Str("c"))); // by value equality
    EXPECT_EQ(list->IndexOf(pravik::Str("d")), 3);
    EXPECT_TRUE(list->Remove(pravik::Str("b")));
    // Removing a value that is not in the list reports false and raises nothing.
    EXPECT_FALSE(list->Remove(pravik::Str("zz")));
    std::string joined;
    for (System::String* s : *list)
        joined += s->ToUtf8();
    EXPECT_EQ(joined, "acd");
    // The predicate says whether x goes before y. With the operands swapped in the comparison the
    // order is descending, so d comes first.
    list->Sort([](System::String* x, System::String* y) { return System::String::CompareOrdinal(y, x) < 0; });
    EXPECT_EQ(list->get_Item(0)->ToUtf8(), "d");
    auto* array = list->ToArray();
    EXPECT_EQ(array->Length(), 3u);
    // Three items are left, so index 3 is the first invalid one, and inserting at 5 would leave a
    // gap.
    ExpectManaged([&] { list->get_Item(3); }, pravik::ClassOf<System::ArgumentOutOfRangeException>());
    ExpectManaged([&] { list->Insert(5, nullptr); }, pravik::ClassOf<System::ArgumentOutOfRangeException>());
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
}

TEST(List, ChangingAListWhileEnumeratingRaises)
{
    auto* list = pravik::New<pravik::List<int32_t>>();
    list->Add(1);
    list->Add(2);
    // Add inside the loop changes the list's version, and the enumeration raises once it notices
    // that. The callback would otherwise keep extending the list it walks.
    ExpectManaged(
        [&]
        {
            for (int32_t v : *list)
                list->Add(v);
        },
        pravik::ClassOf<System::InvalidOperationException>());
}

TEST(List, ElementsSurviveCollections)
{
    auto* list = pravik::New<pravik::List<game::Enemy*>>();
    // Once this loop is done, the list is what keeps the enemies reachable, and each carries its
    // index as health so that it can be recognised later.
    for (int i = 0; i < 200; ++i)
    {
        auto* e = pravik::New<game::Enemy>();
        e->m_Health = i;
        list->Add(e);
    }
    // Collects first and then allocates 5000 more objects, so that memory wrongly freed is likely
    // to be reused and the health values below come out different.
    pravik_gc_collect();
    for (int i = 0; i < 5000; ++i)
        pravik::New<game::Enemy>();
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(list->get_Item(i)->m_Health, i);
}

TEST(Dictionary, EnumeratesInInsertionOrderAndReusesRemovedSlots)
{
    auto* d = pravik::New<pravik::Dictionary<System::String*, int32_t>>();
    const char* keys[] = {"zeta", "alpha", "mid", "beta", "omega"};
    // The keys are deliberately not in alphabetical order, so only insertion order gives the
    // expected sequence.
    for (int i = 0; i < 5; ++i)
        d->Add(pravik::Str(keys[i]), i);
    std::vector<std::string> order;
    for (auto pair : *d)
        order.push_back(pair.key->ToUtf8() + "=" + std::to_string(pair.value));
    EXPECT_EQ(order, (std::vector<std::string>{"zeta=0", "alpha=1", "mid=2", "beta=3", "omega=4"}));
    // Removing "mid" frees the third slot and the next new key takes it. So "new" is enumerated
    // third and not last: insertion order holds only while nothing is removed.
    EXPECT_TRUE(d->Remove(pravik::Str("mid")));
    d->set_Item(pravik::Str("new"), 9);
    order.clear();
    for (auto pair : *d)
        order.push_back(pair.key->ToUtf8());
    EXPECT_EQ(order, (std::vector<std::string>{"zeta", "alpha", "new", "beta", "omega"}));
}

TEST(Dictionary, LookupAddAndErrors)
{
    auto* d = pravik::New<pravik::Dictionary<int32_t, game::Enemy*>>();
    auto* e = pravik::New<game::Enemy>();
    d->Add(7, e);
    EXPECT_EQ(d->get_Item(7), e);
    game::Enemy* found = nullptr;
    EXPECT_TRUE(d->TryGetValue(7, &found));
    EXPECT_EQ(found, e);
    // A failed lookup also clears the output: found pointed at e before and is null afterwards.
    EXPECT_FALSE(d->TryGetValue(8, &found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(d->ContainsValue(e));
    // The duplicate key is what raises, not the null value; the set_Item below stores null without
    // complaint.
    ExpectManaged([&] { d->Add(7, nullptr); }, pravik::ClassOf<System::ArgumentException>());
    ExpectManaged([&] { d->get_Item(8); },
                  pravik::ClassOf<System::Collections::Generic::KeyNotFoundException>());
    // Assigning to an existing key replaces its value and leaves the count at 1, where Add would
    // raise.
    d->set_Item(7, nullptr);
    EXPECT_EQ(d->get_Item(7), nullptr);
    EXPECT_EQ(d->Count(), 1);

    auto* byName = pravik::New<pravik::Dictionary<System::String*, int32_t>>();
    // A null key is refused when looking up as well as when adding; ContainsKey does not simply
    // answer false.
    ExpectManaged([&] { byName->Add(nullptr, 1); }, pravik::ClassOf<System::ArgumentNullException>());
    ExpectManaged([&] { byName->ContainsKey(nullptr); }, pravik::ClassOf<System::ArgumentNullException>());
}

TEST(Dictionary, GrowsThroughManyKeysAndSurvivesCollections)
{
    auto* d = pravik::New<pravik::Dictionary<int32_t, System::String*>>();
    // Each value is a newly formatted string that is kept only by the dictionary, so the values
    // survive the collection below only if the dictionary's storage is traced.
    for (int i = 0; i < 3000; ++i)
        d->Add(i * 7, System::String::Format("v{0}", i));
    // Drops every even i, which leaves 1500 entries at the odd ones, next to as many freed slots.
    for (int i = 0; i < 3000; i += 2)
        d->Remove(i * 7);
    pravik_gc_collect();
    // New strings after the collection are there to take over memory that was freed by mistake.
    for (int i = 0; i < 3000; ++i)
        pravik::Str("churn");
    EXPECT_EQ(d->Count(), 1500);
    for (int i = 1; i < 3000; i += 2)
        EXPECT_EQ(d->get_Item(i * 7)->ToUtf8(), "v" + std::to_string(i));
    for (int i = 0; i < 3000; i += 2)
        EXPECT_FALSE(d->ContainsKey(i * 7));
    ExpectManaged(
        [&]
        {
            // Removing the current entry counts as a change too, so the walk raises just as it
            // does for an Add.
            for (auto pair : *d)
                d->Remove(pair.key);
        },
        pravik::ClassOf<System::InvalidOperationException>());
}

TEST(Dictionary, AComparerDecidesWhichKeysAreOne)
{
    System::StringComparer* ignoreCase = System::StringComparer::get_OrdinalIgnoreCase();
    // The comparer is one shared object, like the encodings' getters.
    EXPECT_EQ(ignoreCase, System::StringComparer::get_OrdinalIgnoreCase());
    auto* d = pravik::New<pravik::Dictionary<System::String*, int32_t>>(ignoreCase);
    d->set_Item(pravik::Str("Content-Length"), 5);
    // Differs only in case, so it finds the first entry and changes its value to 7. The stored key
    // is not replaced, and with the accented key the count is 2.
    d->set_Item(pravik::Str("content-length"), 7);
    d->Add(pravik::Str("\u00E9t\u00E9"), 1);
    EXPECT_EQ(d->Count(), 2);
    EXPECT_EQ(d->get_Item(pravik::Str("CONTENT-LENGTH")), 7);
    EXPECT_EQ(d->get_Item(pravik::Str("\u00C9T\u00C9")), 1) << "letters beyond ASCII fold too";
    EXPECT_EQ(ForEach(d)[0].key->ToUtf8(), "Content-Length") << "the first spelling stays";
    // Add treats a spelling that differs only in the case of an accented letter as a duplicate.
    ExpectManaged([&] { d->Add(pravik::Str("\u00C9t\u00E9"), 2); },
                  pravik::ClassOf<System::ArgumentException>());
    // Folding affects case alone; one extra letter still makes another key.
    EXPECT_FALSE(d->ContainsKey(pravik::Str("Content-Lengths")));
    EXPECT_TRUE(d->Remove(pravik::Str("CoNtEnT-lEnGtH")));
    EXPECT_EQ(d->Count(), 1);

    // Without a comparer the case still tells keys apart.
    auto* plain = pravik::New<pravik::Dictionary<System::String*, int32_t>>();
    plain->Add(pravik::Str("a"), 1);
    plain->Add(pravik::Str("A"), 2);
    EXPECT_EQ(plain->Count(), 2);
}

TEST(StringComparer, OrdinalIgnoreCaseEqualityAndHash)
{
    System::StringComparer* c = System::StringComparer::get_OrdinalIgnoreCase();
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    // The last row pairs U+00FF with its capital U+0178, which lies outside Latin-1, so folding by
    // a fixed offset within one byte would miss it.
    const Case cases[] = {
        {"abc", "ABC", true}, {"abc", "abd", false},    {"abc", "abcd", false},
        {"", "", true},       {"x-Foo", "X-FOO", true}, {"\u00FF", "\u0178", true},
    };
    for (const Case& k : cases)
    {
        System::String* a = pravik::Str(k.a);
        System::String* b = pravik::Str(k.b);
        EXPECT_EQ(c->Equals(a, b), k.equal) << k.a << " / " << k.b;
        // Equal strings must have equal hashes, or a dictionary using the comparer would look in
        // the wrong place. Unequal strings may share a hash, so nothing is checked for them.
        if (k.equal)
        {
            EXPECT_EQ(c->GetHashCode(a), c->GetHashCode(b)) << k.a;
        }
    }
    // The cast gives the null a string type. Two nulls are equal and a null never equals a text,
    // but hashing a null raises.
    EXPECT_TRUE(c->Equals(static_cast<System::String*>(nullptr), nullptr));
    EXPECT_FALSE(c->Equals(pravik::Str("a"), nullptr));
    ExpectManaged([&] { c->GetHashCode(static_cast<System::String*>(nullptr)); },
                  pravik::ClassOf<System::ArgumentNullException>());
}

TEST(HashSet, AddsEachElementOnce)
{
    auto* set = pravik::New<pravik::HashSet<game::EnemyKind>>();
    // Add reports whether the element was new, so the second Boss gives false and the set stays as
    // it was.
    EXPECT_TRUE(set->Add(game::EnemyKind::Boss));
    EXPECT_FALSE(set->Add(game::EnemyKind::Boss));
    EXPECT_TRUE(set->Add(game::EnemyKind::Walker));
    EXPECT_TRUE(set->Contains(game::EnemyKind::Walker));
    EXPECT_FALSE(set->Contains(game::EnemyKind::Flyer));
    // The elements come out in the order they were first added.
    std::vector<game::EnemyKind> seen = ForEach(set);
    EXPECT_EQ(seen, (std::vector<game::EnemyKind>{game::EnemyKind::Boss, game::EnemyKind::Walker}));
    EXPECT_TRUE(set->Remove(game::EnemyKind::Boss));
    EXPECT_EQ(set->Count(), 1);
}

TEST(QueueAndStack, OrderAndEmptyErrors)
{
    auto* q = pravik::New<pravik::Queue<int32_t>>();
    auto* s = pravik::New<pravik::Stack<int32_t>>();
    for (int i = 1; i <= 10; ++i)
    {
        q->Enqueue(i);
        s->Push(i);
    }
    // The queue gives out the oldest item and the stack the newest, although both were filled with
    // 1 to 10 in the same order.
    EXPECT_EQ(q->Dequeue(), 1);
    EXPECT_EQ(q->Dequeue(), 2);
    q->Enqueue(11); // wraps around the buffer
    EXPECT_EQ(q->Peek(), 3);
    EXPECT_EQ(s->Pop(), 10);
    EXPECT_EQ(s->Peek(), 9);
    // The walk follows queue order, 3 up to 11, even where the stored items wrap around.
    std::vector<int32_t> queued = ForEach(q);
    EXPECT_EQ(queued.front(), 3);
    EXPECT_EQ(queued.back(), 11);
    std::vector<int32_t> stacked = ForEach(s);
    EXPECT_EQ(stacked.front(), 9); // top first
    // ToArray uses the same top-first order as the enumeration.
    EXPECT_EQ((*s->ToArray())[0], 9);
    EXPECT_TRUE(q->Contains(11));
    q->Clear();
    s->Clear();
    // An empty queue or stack raises and does not return a default, which could not be told from a
    // stored 0.
    ExpectManaged([&] { q->Dequeue(); }, pravik::ClassOf<System::InvalidOperationException>());
    ExpectManaged([&] { s->Pop(); }, pravik::ClassOf<System::InvalidOperationException>());
}

} // namespace

namespace
{
// GetEnumerator hands a snapshot out, walked as a caller by reflection walks
// it: boxed values, a dictionary's keys beside its values, and no item
// outside the walk.
TEST(CollectionEnumerator, ListsAndDictionariesHandOutBoxedSnapshots)
{
    auto* list = pravik::New<System::Collections::Generic::List<int32_t>>();
    list->Add(4);
    list->Add(5);
    System::Collections::CollectionEnumerator* items = list->GetEnumerator();
    list->Add(6); // after the snapshot: not seen
    // Before the first MoveNext there is no current item, and after the last one there is none
    // again; both raise.
    ExpectManaged([&] { items->get_Current(); }, pravik::ClassOf<System::InvalidOperationException>());
    std::vector<int32_t> seen;
    while (items->MoveNext())
    {
        // A list has no keys, so the key is null at each step, and this does not raise.
        EXPECT_EQ(items->get_Key(), nullptr);
        seen.push_back(pravik::Unbox<int32_t>(items->get_Current()));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 5}));
    ExpectManaged([&] { items->get_Current(); }, pravik::ClassOf<System::InvalidOperationException>());

    auto* table = pravik::New<System::Collections::Generic::Dictionary<System::String*, float>>();
    table->Add(System::String::New("a"), 1.5f);
    table->Add(System::String::New("b"), 2.5f);
    System::Collections::CollectionEnumerator* entries = table->GetEnumerator();
    std::vector<std::string> keys;
    std::vector<float> values;
    while (entries->MoveNext())
    {
        // The enumerator hands out plain objects: the key is cast back to a string and the value
        // is unboxed as exactly the float that was stored.
        keys.push_back(pravik::Cast<System::String>(entries->get_Key())->ToUtf8());
        values.push_back(pravik::Unbox<float>(entries->get_Value()));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(values, (std::vector<float>{1.5f, 2.5f}));
    // Reset goes back to before the first entry, so a finished walk can start again.
    entries->Reset();
    EXPECT_TRUE(entries->MoveNext());

    // The methods are found by name, as reflection finds them.
    pravik::ClassInfo* klass = pravik::ClassOf<System::Collections::CollectionEnumerator>();
    // The 0 asks for the overload without parameters. Renaming one of these methods would break
    // callers that know it only by its text name.
    for (const char* name : {"MoveNext", "get_Current", "Reset", "get_Key", "get_Value"})
        EXPECT_NE(pravik_class_get_method_from_name(klass, name, 0), nullptr) << name;
    EXPECT_NE(pravik_class_get_method_from_name(
                  pravik::ClassOf<System::Collections::Generic::List<int32_t>>(), "GetEnumerator", 0),
              nullptr);
}
} // namespace
