// Typed reads of the untyped dictionaries the native plug-in's results
// decode to: conversions, nested paths and the key of a value.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "game/plugins/photo_metadata/EnumTagValue.h"
#include "game/plugins/platform_formats/BridgeDictionaryReads.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/json/JsonText.h"
#include "tests/support/RaisedFailure.h"
#include "tests/support/ReportCapture.h"

namespace BridgeDictionaryReadsTests
{
namespace
{
using game::BridgeDictionaryReads;
using System::String;
using Untyped = BridgeDictionaryReads::Untyped;

String* S(const char* text)
{
    return String::New(text);
}

// The input goes through the real JSON decoder, so the boxed kinds are the ones the decoder makes:
// a whole number is held as an int64, which the KeyOfValue test below depends on.
Untyped* Decoded(const char* json)
{
    return pravik::JsonText::Deserialize<Untyped*>(String::New(json));
}

TEST(BridgeDictionaryReads, ReadOrDefaultConvertsWithTheInvariantCultureOrRaises)
{
    // One dictionary serves the whole test. The rows of failures further down capture it by
    // reference and read the same entries with a type they cannot become.
    Untyped* d = Decoded(R"({"long": 5, "digits": "42", "word": "x", "none": null, "big": 3000000000,
                             "half": 2.5, "halfUp": 3.5, "yes": true, "true": "True", "real": "1.5",
                             "negative": "-7", "list": ["a"]})");
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<int32_t>(d, S("long")), 5);
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<int32_t>(d, S("digits")), 42);
    // A stored null, an absent key and a null key all give the type's default, here 0, without
    // raising. A null dictionary is different: the last row of failures expects it to raise.
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<int32_t>(d, S("none")), 0);
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<int32_t>(d, S("absent")), 0);
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<int32_t>(d, nullptr), 0);
    // 2.5 goes to 2 and 3.5 goes to 4. The pair is needed: rounding halves up would give 3 and 4,
    // and cutting the fraction off would give 2 and 3.
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<int32_t>(d, S("half")), 2) << "half to even";
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<int32_t>(d, S("halfUp")), 4) << "half to even";
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<int32_t>(d, S("yes")), 1);
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<int64_t>(d, S("negative")), -7);
    // 3000000000 is above 2147483647, the largest int32, so this read needs 64 bits. The same
    // entry read as int32 is the overflow row below.
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<int64_t>(d, S("big")), 3000000000);
    // The text "True" is parsed as a bool, while the number 5 in the next line counts as true
    // because it is not zero.
    EXPECT_TRUE(BridgeDictionaryReads::ReadOrDefault<bool>(d, S("true")));
    EXPECT_TRUE(BridgeDictionaryReads::ReadOrDefault<bool>(d, S("long")));
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<double>(d, S("real")), 1.5)
        << "a point whatever the language";
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<float>(d, S("long")), 5.0f);
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<String*>(d, S("long"))->ToUtf8(), "5");
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<String*>(d, S("word"))->ToUtf8(), "x");
    // The list is asked for as a list of objects. Asking for that type where a number is stored
    // raises InvalidCastException, as a row below shows, so no one-element list is made from a
    // single value.
    auto* list = BridgeDictionaryReads::ReadOrDefault<System::Collections::Generic::List<pravik::Object*>*>(
        d, S("list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->get_Count(), 1);

    // Each row is a read that has to raise. The lambdas only run in the loop at the end of the
    // test, while d is still in scope.
    const struct
    {
        const char* what;
        std::function<void()> read;
        // The name of the exception type, compared with what RaisedFailure gives back for the
        // read.
        const char* failure;
    } failures[] = {
        {"a word as a number", [&] { BridgeDictionaryReads::ReadOrDefault<int32_t>(d, S("word")); },
         "FormatException"},
        {"a word as a bool", [&] { BridgeDictionaryReads::ReadOrDefault<bool>(d, S("word")); },
         "FormatException"},
        {"3e9 as 32 bits", [&] { BridgeDictionaryReads::ReadOrDefault<int32_t>(d, S("big")); },
         "OverflowException"},
        {"a negative text as unsigned",
         [&] { BridgeDictionaryReads::ReadOrDefault<uint32_t>(d, S("negative")); }, "OverflowException"},
        {"a list as a number", [&] { BridgeDictionaryReads::ReadOrDefault<int32_t>(d, S("list")); },
         "InvalidCastException"},
        {"a number as a list",
         [&] {
             BridgeDictionaryReads::ReadOrDefault<System::Collections::Generic::List<pravik::Object*>*>(
                 d, S("long"));
         },
         "InvalidCastException"},
        {"a word as an enumeration",
         [&] { BridgeDictionaryReads::ReadOrDefault<game::ExifOrientation>(d, S("word")); },
         "ArgumentException"},
        {"no dictionary", [&] { BridgeDictionaryReads::ReadOrDefault<int32_t>(nullptr, S("long")); },
         "NullReferenceException"},
    };
    for (const auto& c : failures)
        EXPECT_EQ(RaisedFailure(c.read), c.failure) << c.what;
}

TEST(BridgeDictionaryReads, ANumberReadsAsTheEnumerationValueOfThatNumber)
{
    // Numbers from JSON arrive as int64, so these two rows cover the widest stored form: 3 reads
    // as Rotate180 and 8 as Rotate270.
    Untyped* d = Decoded(R"({"three": 3, "eight": 8})");
    // Two kinds are put in by hand because decoding JSON does not give them: the enumeration boxed
    // as itself, and a boxed int32. Both have to read the same way as a decoded number.
    d->set_Item(S("boxed"), pravik::Box(game::ExifOrientation::Rotate90));
    d->set_Item(S("small"), pravik::Box<int32_t>(2));
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<game::ExifOrientation>(d, S("three")),
              game::ExifOrientation::Rotate180);
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<game::ExifOrientation>(d, S("eight")),
              game::ExifOrientation::Rotate270);
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<game::ExifOrientation>(d, S("boxed")),
              game::ExifOrientation::Rotate90);
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<game::ExifOrientation>(d, S("small")),
              game::ExifOrientation::MirrorHorizontal);
    // An absent key gives the enumeration's zero value, whether or not an enumerator has that
    // number.
    EXPECT_EQ(BridgeDictionaryReads::ReadOrDefault<game::ExifOrientation>(d, S("absent")),
              game::ExifOrientation{});
}

TEST(BridgeDictionaryReads, ReadAtPathWalksTheNestedDictionariesAndLogsAMissingOne)
{
    // The key n is present at three depths with the values 1, 2 and 3, so the number read tells
    // which dictionary the path ended in.
    Untyped* d = Decoded(R"({"n": 1, "a": {"n": 2, "b": {"n": 3}, "leaf": 4, "empty": null}})");
    const struct
    {
        // Slashes at either end are ignored, even doubled, so "//a//" is the same as "a", and ""
        // and "/" mean the outermost dictionary. A doubled slash in the middle is not ignored:
        // "a//b" finds nothing.
        const char* path;
        int32_t value;
        // True when some step does not lead to a dictionary: the key is absent ("a/c"), or it
        // holds a number ("a/leaf") or null ("a/empty"). The read then gives 0 as well as the
        // message.
        bool logged;
    } cases[] = {
        {"/a/b/", 3, false},  {"a/b", 3, false},  {"//a//", 2, false}, {"", 1, false},
        {"/", 1, false},      {"a/c", 0, true},   {"x", 0, true},      {"a/leaf", 0, true},
        {"a/empty", 0, true}, {"a/b/n", 0, true}, {"a//b", 0, true},
    };
    for (const auto& c : cases)
    {
        // Made anew for each path, so that a message from one row cannot satisfy or spoil the
        // check of the next.
        ReportCapture log;
        EXPECT_EQ(BridgeDictionaryReads::ReadAtPath<int32_t>(d, S("n"), S(c.path)), c.value) << c.path;
        EXPECT_EQ(log.Contains("no dictionary along the path"), c.logged) << c.path;
    }
    // A null path acts as an empty one and reads n from the outermost dictionary.
    EXPECT_EQ(BridgeDictionaryReads::ReadAtPath<int32_t>(d, S("n"), nullptr), 1);
    // The path is good here but the key is not: neither an empty key nor, in the next line, a null
    // one is found in a, so the default comes back.
    EXPECT_EQ(BridgeDictionaryReads::ReadAtPath<int32_t>(d, S(""), S("a")), 0);
    EXPECT_EQ(BridgeDictionaryReads::ReadAtPath<int32_t>(d, nullptr, S("a")), 0);
}

TEST(BridgeDictionaryReads, KeyOfValueIsTheFirstKeyInTheDictionarysOrder)
{
    // The text "one" is stored under z and again under x. The expected answer z is first in the
    // document, whereas a search in sorted order, or one that kept the last match, would give x.
    Untyped* d = Decoded(R"({"z": "one", "none": null, "y": "two", "x": "one", "n": 7})");
    EXPECT_EQ(BridgeDictionaryReads::KeyOfValue<String*>(d, S("one"))->ToUtf8(), "z");
    EXPECT_EQ(BridgeDictionaryReads::KeyOfValue<String*>(d, S("two"))->ToUtf8(), "y");
    EXPECT_EQ(BridgeDictionaryReads::KeyOfValue<int64_t>(d, 7)->ToUtf8(), "n");
    EXPECT_EQ(BridgeDictionaryReads::KeyOfValue<String*>(d, S("three")), nullptr);
    // Looking for null finds no key, although the entry none does hold a null.
    EXPECT_EQ(BridgeDictionaryReads::KeyOfValue<String*>(d, nullptr), nullptr);
    EXPECT_EQ(BridgeDictionaryReads::KeyOfValue<int32_t>(d, 7), nullptr) << "a boxed int32 is no int64";
}

} // namespace
} // namespace BridgeDictionaryReadsTests
