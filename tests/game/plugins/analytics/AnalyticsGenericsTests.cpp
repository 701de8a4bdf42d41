// The analytics client's generics: the typed reads of the value table and
// its lists turned into typed arrays (the locked list shared between threads
// has a source of its own).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/plugins/analytics/PersistentDictionary.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/String.h"
#include "tests/support/RaisedFailure.h"

namespace AnalyticsGenericsTests
{
namespace
{
using game::PersistentDictionary;
using System::String;
using Loose = PersistentDictionary::Loose;

// Fills an untyped value table and untyped lists with boxed values, texts and nulls, then reads
// them back through typed calls. TryRead takes its type from the output argument and raises when
// the stored value is of another type, whereas ListToArray answers a mismatch with null. Both
// tests lean on this helper, which keeps the entries in order, nulls included, so that mixed lists
// are easy to set up.
Loose* ListOf(std::initializer_list<pravik::Object*> entries)
{
    Loose* list = pravik::New<Loose>();
    for (pravik::Object* entry : entries)
        list->Add(entry);
    return list;
}

TEST(PersistentDictionary, TryReadTakesOnlyExactlyTheTypeAsked)
{
    auto* table = pravik::New<PersistentDictionary>();
    String* text = String::New("text");
    auto* loose = ListOf({pravik::Box<int64_t>(1)});
    table->values->set_Item(String::New("int32"), pravik::Box<int32_t>(1));
    table->values->set_Item(String::New("int64"), pravik::Box<int64_t>(-7));
    table->values->set_Item(String::New("bool"), pravik::Box<bool>(true));
    // The key is present but holds null, which is not the same as an absent key: a text read finds
    // it, a 64-bit read raises.
    table->values->set_Item(String::New("none"), nullptr);
    table->values->set_Item(String::New("text"), text);
    table->values->set_Item(String::New("list"), loose);
    // The seed does two jobs: its type picks the TryRead instantiation, and its value shows
    // whether the output was touched. An absent key seeded with 9 must come back as false and 9.
    auto read = [&](const char* key, auto seed)
    {
        auto value = seed;
        bool found = table->TryRead(String::New(key), &value);
        return std::make_pair(found, value);
    };
    EXPECT_EQ(read("bool", false), std::make_pair(true, true));
    EXPECT_EQ(read("int64", int64_t{0}), std::make_pair(true, int64_t{-7}));
    // Compares pointers, so the very object that was stored has to come back, not an equal copy.
    EXPECT_EQ(read("text", static_cast<String*>(nullptr)), std::make_pair(true, text));
    EXPECT_EQ(read("none", text), std::make_pair(true, static_cast<String*>(nullptr)));
    EXPECT_EQ(read("list", static_cast<Loose*>(nullptr)), std::make_pair(true, loose));
    EXPECT_EQ(read("absent", true), std::make_pair(false, true)) << "the output stays as it was";
    EXPECT_EQ(read("absent", int64_t{9}), std::make_pair(false, int64_t{9}));

    // No conversion takes place, not even a widening one: a boxed int32 1 read as int64 raises. A
    // null raises a different failure, since there is no object to unbox.
    const struct
    {
        const char* what;
        std::function<void()> read;
        const char* failure;
    } failures[] = {
        {"bool of a boxed int32", [&] { read("int32", false); }, "InvalidCastException"},
        {"int64 of a boxed int32", [&] { read("int32", int64_t{0}); }, "InvalidCastException"},
        {"int64 of none", [&] { read("none", int64_t{0}); }, "NullReferenceException"},
        {"text of a boxed bool", [&] { read("bool", static_cast<String*>(nullptr)); },
         "InvalidCastException"},
        {"list of a text", [&] { read("text", static_cast<Loose*>(nullptr)); }, "InvalidCastException"},
    };
    for (const auto& c : failures)
        EXPECT_EQ(RaisedFailure(c.read), c.failure) << c.what;

    // Comes last because it leaves the table without values for any further read.
    table->values = nullptr;
    EXPECT_EQ(RaisedFailure([&] { read("bool", false); }), "NullReferenceException")
        << "a table without its dictionary";
}

TEST(PersistentDictionary, ListToArrayGivesTheEntriesInOrderOrNone)
{
    // INT64_MAX among the entries would show any detour through a narrower or floating type.
    auto* longs = PersistentDictionary::ListToArray<int64_t>(
        ListOf({pravik::Box<int64_t>(3), pravik::Box<int64_t>(-1), pravik::Box<int64_t>(INT64_MAX)}));
    ASSERT_NE(longs, nullptr);
    ASSERT_EQ(longs->Length(), 3u);
    EXPECT_EQ((*longs)[0], 3);
    EXPECT_EQ((*longs)[1], -1);
    EXPECT_EQ((*longs)[2], INT64_MAX);

    String* a = String::New("a");
    // A null is a valid entry for a reference type and keeps its place, so the length stays 2.
    auto* texts = PersistentDictionary::ListToArray<String*>(ListOf({a, nullptr}));
    ASSERT_NE(texts, nullptr);
    ASSERT_EQ(texts->Length(), 2u);
    EXPECT_EQ((*texts)[0], a);
    EXPECT_EQ((*texts)[1], nullptr) << "none fits a reference type";

    // One unfit entry voids the whole result: 64-bit 1 followed by 32-bit 2 gives null, not an
    // array of one. Empty lists give null too, so callers get no zero-length array and must check
    // for null before asking for the length.
    const struct
    {
        const char* what;
        Loose* list;
        bool asText;
    } nones[] = {
        {"no list", nullptr, false},
        {"an empty list", ListOf({}), false},
        {"a boxed int32 among 64-bit integers", ListOf({pravik::Box<int64_t>(1), pravik::Box<int32_t>(2)}),
         false},
        {"none among 64-bit integers", ListOf({nullptr}), false},
        {"a boxed 64-bit integer among texts", ListOf({a, pravik::Box<int64_t>(1)}), true},
        {"an empty list of texts", ListOf({}), true},
    };
    for (const auto& c : nones)
    {
        // The element type is a template argument, so the flag has to choose between two
        // instantiations at run time.
        bool none = c.asText ? PersistentDictionary::ListToArray<String*>(c.list) == nullptr
                             : PersistentDictionary::ListToArray<int64_t>(c.list) == nullptr;
        EXPECT_TRUE(none) << c.what;
    }
}

} // namespace
} // namespace AnalyticsGenericsTests
