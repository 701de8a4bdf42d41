// The class library's JSON reader: documents read into records through their
// metadata, as game data, level layouts and saved texts are read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/pravik/Cast.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"
#include "tests/platform/pravik/JsonRecords.h"

namespace jsontests
{
using System::String;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;
using System::Collections::Generic::SortedDictionary;

namespace
{
using pravik::JsonText;

// Reads a text as a Record under the document name "records", which is why the expected refusals
// below start with "records: ".
Record* ReadRecord(const char* text)
{
    return JsonText::Deserialize<Record*>(text, "records");
}

// The message of the JsonTextException the call raises ("" when it raises
// none, the class name when it raises another).
template <typename F> std::string Refusal(F&& f)
{
    try
    {
        f();
    }
    catch (const pravik::ManagedException& e)
    {
        // The cast yields null for any other managed exception, which is then reported by its
        // class name. A C++ exception of another kind is not caught here and fails the test that
        // raised it.
        if (auto* json = e.As<pravik::JsonTextException>())
            return String::ToUtf8(json->get_Message());
        return pravik_class_get_name(e.Get()->GetClass());
    }
    return "";
}

std::string Utf8(String* s)
{
    return String::ToUtf8(s);
}

TEST(JsonText, MembersAreReadByNameAndAbsentOnesKeepTheConstructorsDefaults)
{
    // The document leaves out "parent" and "tiers" to test absent members. It also carries two
    // members that must have no effect: an unknown one with nested content, which has to be
    // skipped as a whole, and the non-public "hidden".
    Record* r = ReadRecord(R"({"index": "Spike", "name": "blade", "wall": true, "price": 250,
                                "bonus": 1.5, "stamp": -9000000000, "small": 255,
                                "unlock": {"level": 4, "stage": "s2"},
                                "cell": {"column": 6, "height": 0.25},
                                "position": [1, 2.5], "names": ["a", null, "c"],
                                "levels": {"Frost": 2, "spike": 1, "0": 5},
                                "unknown": {"deep": [1, 2, {"x": 3}]}, "hidden": 77})");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->index, Kind::Spike);
    EXPECT_EQ(Utf8(r->name), "blade");
    EXPECT_TRUE(r->wall);
    EXPECT_EQ(r->price, 250);
    EXPECT_EQ(r->bonus, 1.5f);
    // Needs the 64-bit field: -9000000000 lies below the 32-bit minimum of -2147483648.
    EXPECT_EQ(r->stamp, -9000000000);
    // 255 is the largest value a byte takes; the refusal of -1 in a later test covers the other
    // side of the range.
    EXPECT_EQ(r->small, 255);
    EXPECT_EQ(r->parent, Kind::Nothing); // absent: the constructor's 24
    ASSERT_NE(r->unlock, nullptr);
    EXPECT_EQ(r->unlock->level, 4);
    EXPECT_EQ(Utf8(r->unlock->stage), "s2");
    EXPECT_EQ(r->cell.column, 6);
    EXPECT_EQ(r->cell.height, 0.25f);
    ASSERT_NE(r->position, nullptr);
    ASSERT_EQ(r->position->Length(), 2u);
    EXPECT_EQ(r->position->Data()[1], 2.5f);
    ASSERT_NE(r->names, nullptr);
    ASSERT_EQ(r->names->get_Count(), 3);
    // A null element keeps its place in the list, so "c" stays at index 2.
    EXPECT_EQ(r->names->get_Item(1), nullptr);
    EXPECT_EQ(Utf8(r->names->get_Item(2)), "c");
    // The document gives the keys as "Frost", "spike" and "0". They resolve to 7, 3 and 0, and the
    // sorted map must yield them as 0, 3, 7.
    std::vector<Kind> levels;
    for (auto pair : *r->levels)
        levels.push_back(pair.key);
    EXPECT_EQ(levels, (std::vector<Kind>{Kind::None, Kind::Spike, Kind::Frost}));
    EXPECT_EQ(r->tiers, nullptr); // absent optional objects stay null
    EXPECT_EQ(r->hidden, 0);      // not public
}

TEST(JsonText, NamesMatchExactlyFirstThenInAnyLetterCaseAndSettersAreMembers)
{
    // The field is spelled "price", so neither "PRICE" nor "Price" matches exactly and both fall
    // back to the match in any letter case. They write the same field in turn, first 5 and then 6.
    Record* r = ReadRecord(R"({"PRICE": 5, "Price": 6, "NAME": "x", "Alias": "y"})");
    EXPECT_EQ(r->price, 6); // the last of the two ways of writing it
    EXPECT_EQ(Utf8(r->name), "x");
    // The prefix is added by set_Alias, so it shows that the value went through the setter and was
    // not stored straight into the private field.
    EXPECT_EQ(Utf8(r->alias), "alias:y");
    // Nulls: a reference becomes null, whatever the constructor set.
    r = ReadRecord(R"({"name": null, "unlock": null, "names": null})");
    EXPECT_EQ(r->name, nullptr);
    EXPECT_EQ(r->unlock, nullptr);
}

TEST(JsonText, EnumsReadByNameInAnyCaseOrByNumberAlsoAsKeys)
{
    // Covers a name, the name in another letter case, a number, a number written as a string, and
    // a number that no member has.
    const struct
    {
        const char* text;
        Kind expected;
    } cases[] = {{R"({"index": "Frost"})", Kind::Frost},
                 {R"({"index": "frost"})", Kind::Frost},
                 {R"({"index": 3})", Kind::Spike},
                 {R"({"index": "7"})", Kind::Frost},
                 {R"({"index": 99})", Kind(99)}}; // numbers pass unchecked, as the class library's enums do
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadRecord(c.text)->index, c.expected);
    }
    // The three keys are spelled in three ways: by exact name, by number in quotes, and by name in
    // another letter case. Each must land on its own enum value, or the count would fall short of
    // 3.
    auto* byKind = JsonText::Deserialize<Dictionary<Kind, Record*>*>(
        R"({"Frost": {"price": 1}, "3": {"price": 2}, "nothing": {"price": 3}})");
    ASSERT_EQ(byKind->get_Count(), 3);
    EXPECT_EQ(byKind->get_Item(Kind::Frost)->price, 1);
    EXPECT_EQ(byKind->get_Item(Kind::Spike)->price, 2);
    EXPECT_EQ(byKind->get_Item(Kind::Nothing)->price, 3);
    // An unknown name is refused both as a key and as a value, but with different messages: a key
    // cannot be converted, while a value was not found in the type.
    EXPECT_EQ(Refusal([] { JsonText::Deserialize<Dictionary<Kind, Record*>*>(R"({"Lava": {}})", "traps"); }),
              "traps: Could not convert the key 'Lava' to type 'JsonTests.Kind'. Path 'Lava'.");
    EXPECT_EQ(Refusal([] { ReadRecord(R"({"index": "Lava"})"); }),
              "records: Requested value 'Lava' was not found in type 'JsonTests.Kind'. Path 'index'.");
}

TEST(JsonText, MapsKeepDocumentOrderAndKeyOrderedMapsAscend)
{
    // The key "2" appears twice, with the levels 2 and 4. The plain map must keep its place after
    // "10" but take the later level, which gives the keys 10, 2, -3 with the levels 1, 4, 3.
    const char* text = R"({"10": {"level": 1}, "2": {"level": 2}, "-3": {"level": 3}, "2": {"level": 4}})";
    std::vector<int32_t> keys;
    std::vector<int32_t> levels;
    for (auto pair : *JsonText::Deserialize<Dictionary<int32_t, Condition*>*>(text))
    {
        keys.push_back(pair.key);
        levels.push_back(pair.value->level);
    }
    // A member given twice keeps its first place and its last value.
    EXPECT_EQ(keys, (std::vector<int32_t>{10, 2, -3}));
    EXPECT_EQ(levels, (std::vector<int32_t>{1, 4, 3}));

    // The vector is used again for the sorted map and must not keep the keys of the first loop.
    keys.clear();
    for (auto pair : *JsonText::Deserialize<SortedDictionary<int32_t, Condition*>*>(text))
        keys.push_back(pair.key);
    EXPECT_EQ(keys, (std::vector<int32_t>{-3, 2, 10}));

    Record* r = ReadRecord(R"({"values": {"b": 2, "a": 1.5}, "tiers": {"1": {"level": 1}, "3": null}})");
    std::vector<std::string> names;
    for (auto pair : *r->values)
        names.push_back(Utf8(pair.key));
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(r->values->get_Item(String::New("a")), 1.5f);
    // A key whose value is null is present in the map, unlike a key that the document does not
    // have.
    EXPECT_TRUE(r->tiers->ContainsKey(3));
    EXPECT_EQ(r->tiers->get_Item(3), nullptr);

    // Integer keys are read strictly: a sign "+", a leading space, a fraction or an empty key is
    // refused, while "-3" was accepted above. In the paths, keys with such characters stand in
    // brackets and quotes, so that the dot in "1.5" cannot be taken for a step between members.
    const struct
    {
        const char* key;
        const char* message;
    } badKeys[] = {
        {"x", "Could not convert the key 'x' to type 'System.Int32'. Path 'tiers.x'."},
        {"1.5", "Could not convert the key '1.5' to type 'System.Int32'. Path 'tiers['1.5']'."},
        {"", "Could not convert the key '' to type 'System.Int32'. Path 'tiers['']'."},
        {"+1", "Could not convert the key '+1' to type 'System.Int32'. Path 'tiers['+1']'."},
        {" 1", "Could not convert the key ' 1' to type 'System.Int32'. Path 'tiers[' 1']'."},
        {"99999999999", "Value \"99999999999\" is too large or too small for type 'System.Int32'. Path "
                        "'tiers.99999999999'."},
    };
    for (const auto& c : badKeys)
    {
        SCOPED_TRACE(c.key);
        // The key is pasted into the text as it is, so a new row must not need JSON escapes. The
        // null value is valid for this map, which leaves the key as the one thing to refuse.
        std::string doc = std::string(R"({"tiers": {")") + c.key + R"(": null}})";
        EXPECT_EQ(Refusal([&] { ReadRecord(doc.c_str()); }), std::string("records: ") + c.message);
    }
}

TEST(JsonText, ValuesThatDoNotConvertNameTheDocumentTheValueAndItsPath)
{
    // The rows fall into three kinds: a value of the wrong type, a number out of the type's range,
    // and an object or array where the other is needed. Each kind has its own wording. Paths join
    // members with dots and give list positions in brackets from 0, and a failure at the root has
    // an empty path.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"price": "cheap"})", "Error converting value \"cheap\" to type 'System.Int32'. Path 'price'."},
        {R"({"price": 1.5})", "Error converting value 1.5 to type 'System.Int32'. Path 'price'."},
        {R"({"price": true})", "Error converting value true to type 'System.Int32'. Path 'price'."},
        {R"({"price": 3000000000})",
         "Value 3000000000 is too large or too small for type 'System.Int32'. Path 'price'."},
        {R"({"small": -1})", "Value -1 is too large or too small for type 'System.Byte'. Path 'small'."},
        {R"({"bonus": "x"})", "Error converting value \"x\" to type 'System.Single'. Path 'bonus'."},
        {R"({"wall": 1})", "Error converting value 1 to type 'System.Boolean'. Path 'wall'."},
        {R"({"name": 5})", "Error converting value 5 to type 'System.String'. Path 'name'."},
        {R"({"unlock": [1]})", "Cannot read the JSON array into type 'JsonTests.Condition', which needs a "
                               "JSON object. Path 'unlock'."},
        {R"({"names": {"a": 1}})",
         "Cannot read the JSON object into type 'System.Collections.Generic.List`1<System.String>', which "
         "needs a JSON array. Path 'names'."},
        {R"({"cell": null})",
         "Cannot read the JSON null into type 'JsonTests.Cell', which needs a JSON object. Path 'cell'."},
        {R"({"unlock": {"level": "high"}})",
         "Error converting value \"high\" to type 'System.Int32'. Path 'unlock.level'."},
        {R"({"names": ["a", 2]})", "Error converting value 2 to type 'System.String'. Path 'names[1]'."},
        {R"({"tiers": {"4": {"stage": []}}})",
         "Error converting value [] to type 'System.String'. Path 'tiers.4.stage'."},
        {R"({"values": {"odd key": "v"}})",
         "Error converting value \"v\" to type 'System.Single'. Path 'values['odd key']'."},
        {R"([1, 2])",
         "Cannot read the JSON array into type 'JsonTests.Record', which needs a JSON object. Path ''."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Refusal([&] { ReadRecord(c.text); }), std::string("records: ") + c.message);
    }
    // Numbers without a fraction are integers; any number is a float.
    Record* r = ReadRecord(R"({"price": 2.0, "stamp": 1e3, "bonus": 7})");
    // 2.0 and 1e3 have a point or an exponent but no fractional part, so they fit integer fields
    // as 2 and 1000, whereas the 1.5 above was refused.
    EXPECT_EQ(r->price, 2);
    EXPECT_EQ(r->stamp, 1000);
    EXPECT_EQ(r->bonus, 7.0f);
}

TEST(JsonText, TheRefusalCarriesItsPathAndDocumentAndAnUnnamedDocumentIsNotNamed)
{
    try
    {
        // No document name is passed here, so the message starts without a prefix and get_Document
        // returns null.
        JsonText::Deserialize<Record*>(R"({"unlock": {"level": false}})");
        // Without this line a call that raised nothing would skip the handler and let the test
        // pass with no check made.
        FAIL() << "no exception";
    }
    catch (const pravik::ManagedException& e)
    {
        auto* json = e.As<pravik::JsonTextException>();
        ASSERT_NE(json, nullptr);
        EXPECT_EQ(Utf8(json->get_Path()), "unlock.level");
        EXPECT_EQ(json->get_Document(), nullptr);
        EXPECT_EQ(Utf8(json->get_Message()),
                  "Error converting value false to type 'System.Int32'. Path 'unlock.level'.");
    }
}

TEST(JsonText, TextThatIsNotJsonIsRefusedWithWhereItBroke)
{
    // The second line holds nine characters up to the end of the text: a space, the six of the
    // quoted name, the colon and another space. The missing value is therefore reported at column
    // 10.
    EXPECT_EQ(
        Refusal([] { ReadRecord("{\"price\": 5,\n \"name\": "); }),
        "records: parse error at line 2, column 10: syntax error while parsing value - unexpected end of "
        "input; expected '[', '{', or a literal. Path ''.");
    // A second document after the first is an error, not something to ignore. Only the start of
    // the message is compared here.
    EXPECT_NE(Refusal([] { ReadRecord(R"({"price": 5} {"price": 6})"); }).find("records: parse error"),
              std::string::npos);
    // Comments are allowed; white space alone and null give no record.
    EXPECT_EQ(ReadRecord("/* a record */ {\"price\": 5 // the price\n}")->price, 5);
    // A text with no value in it is not a parse error: it gives the default of the requested type,
    // which is null for a record and 0 for the int below.
    EXPECT_EQ(ReadRecord(" \n\t"), nullptr);
    EXPECT_EQ(ReadRecord("null"), nullptr);
    EXPECT_EQ(JsonText::Deserialize<int32_t>(""), 0);
    EXPECT_EQ(JsonText::Deserialize<int32_t>("42"), 42);
    // The cast selects the overload that takes a String*. A null string is a misuse by the caller,
    // unlike an empty text, so it raises ArgumentNullException and Refusal returns that class
    // name.
    EXPECT_EQ(Refusal([] { JsonText::Deserialize<Record*>(static_cast<String*>(nullptr)); }),
              "ArgumentNullException");
}

TEST(JsonText, NestingBeyondTheLimitIsRefusedNotFollowed)
{
    // 100000 brackets that are never closed. A reader that recursed into each of them could run
    // out of stack, so the refusal has to come from the depth. It also has to win over the parse
    // error that the missing ends would cause.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "[";
    EXPECT_EQ(Refusal([&] { JsonText::Deserialize<pravik::Object*>(deep, "deep"); }),
              "deep: The document nests deeper than 128 levels. Path ''.");
    // Within the limit, an object field takes any value.
    Record* r = ReadRecord(
        R"({"extra": {"n": 3, "big": 18446744073709551615, "f": 0.5, "list": [true, "s", null]}})");
    // An untyped object becomes a dictionary from strings to objects, and an untyped array becomes
    // a list of objects.
    auto* extra = pravik::Cast<Dictionary<String*, pravik::Object*>>(r->extra);
    ASSERT_NE(extra, nullptr);
    // The casts state the boxed types expected for free-form numbers: int64_t for a plain integer,
    // uint64_t for 18446744073709551615, which is the largest 64-bit value and too big for
    // int64_t, and double for a fraction.
    EXPECT_EQ(*static_cast<int64_t*>(pravik::UnboxAddress(extra->get_Item(String::New("n")))), 3);
    EXPECT_EQ(*static_cast<uint64_t*>(pravik::UnboxAddress(extra->get_Item(String::New("big")))), UINT64_MAX);
    EXPECT_EQ(*static_cast<double*>(pravik::UnboxAddress(extra->get_Item(String::New("f")))), 0.5);
    auto* list = pravik::Cast<List<pravik::Object*>>(extra->get_Item(String::New("list")));
    ASSERT_EQ(list->get_Count(), 3);
    EXPECT_TRUE(*static_cast<bool*>(pravik::UnboxAddress(list->get_Item(0))));
    EXPECT_EQ(Utf8(pravik::Cast<String>(list->get_Item(1))), "s");
    EXPECT_EQ(list->get_Item(2), nullptr);
}

// The limit counts the brackets that nest, not those inside strings or
// comments, and a document just within it reads like any other.
TEST(JsonText, TheLimitCountsOnlyTheBracketsThatNest)
{
    // Builds that many opening brackets followed by as many closing ones, so the text is valid
    // JSON and depth is the one possible reason to refuse it.
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    EXPECT_EQ(Refusal([&] { JsonText::Deserialize<pravik::Object*>(nested(127), "deep"); }), "");
    EXPECT_EQ(Refusal([&] { JsonText::Deserialize<pravik::Object*>(nested(200), "deep"); }),
              "deep: The document nests deeper than 128 levels. Path ''.");
    // 300 brackets are well over the limit of 128, so counting them inside a string or comment
    // would cause a refusal.
    const std::string brackets(300, '[');
    EXPECT_EQ(Utf8(JsonText::Deserialize<String*>("\"" + brackets + "\"")), brackets);
    // The string starts with an escaped quote. Taking that quote for the end of the string would
    // put the brackets outside it, and they would be counted.
    EXPECT_EQ(Utf8(JsonText::Deserialize<String*>("\"\\\"" + brackets + "\"")), "\"" + brackets);
    // The two kinds of comment are tested in turn: a block comment before the record, then a line
    // comment that runs to the end of the text with no line break.
    EXPECT_EQ(ReadRecord(("/* " + std::string(300, '{') + " */ {\"price\": 7}").c_str())->price, 7);
    EXPECT_EQ(ReadRecord(("{\"price\": 8} // " + std::string(300, '{')).c_str())->price, 8);
    // A text broken before it nests too deep reports where it broke.
    EXPECT_NE(Refusal([&] { JsonText::Deserialize<pravik::Object*>("[1,}" + brackets, "deep"); })
                  .find("parse error"),
              std::string::npos);
}

// Outside data: every cut of a document and random damage to it either
// reads or raises JsonTextException, and nothing else.
TEST(JsonText, CutAndDamagedDocumentsReadOrAreRefused)
{
    const std::string document =
        R"({"index": "Spike", "name": "blade", "price": 250, "unlock": {"level": 4, "stage": "s2"},
            "cell": {"column": 6, "height": 0.25}, "position": [1, 2.5], "names": ["a", null],
            "tiers": {"1": {"level": 1}, "2": {"level": 2}}, "values": {"a": 1}, "extra": [1, {"b": null}]})";
    // The whole document has to read first. Otherwise the cuts and the damage below might all be
    // refused for one unrelated reason.
    ASSERT_NE(ReadRecord(document.c_str()), nullptr);
    // Accepts an empty refusal or one that starts with the document's name. Another managed
    // exception shows up as a bare class name, has no such prefix and fails the check, and the
    // text is printed with it.
    auto readOrRefuse = [](const std::string& text)
    {
        std::string refusal = Refusal([&] { JsonText::Deserialize<Record*>(text, "records"); });
        EXPECT_TRUE(refusal.empty() || refusal.rfind("records: ", 0) == 0) << text << "\n" << refusal;
    };
    // Runs from the empty text up to the document without its last character, so cuts fall inside
    // names, numbers, strings and brackets alike.
    for (size_t length = 0; length < document.size(); ++length)
        readOrRefuse(document.substr(0, length));
    // The seed is fixed and the standard defines the sequence of this generator, so a failing
    // round can be repeated.
    std::mt19937 random(2024);
    for (int round = 0; round < 400; ++round)
    {
        // Each round starts from an undamaged copy and changes at most three bytes. Any byte value
        // may appear, including zero and bytes that are not valid UTF-8.
        std::string damaged = document;
        for (int flips = 0; flips < 3; ++flips)
            damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
        readOrRefuse(damaged);
    }
}

TEST(SortedDictionary, EnumeratesInAscendingKeyOrderWhateverTheOrderOfAdding)
{
    auto* map = pravik::New<SortedDictionary<String*, int32_t>>();
    // The keys are added out of order, and each value is the length of its key, so "fig" must
    // later give 3.
    for (const char* key : {"pear", "apple", "Zebra", "fig"})
        map->Add(String::New(key), static_cast<int32_t>(std::strlen(key)));
    std::vector<std::string> keys;
    for (auto pair : *map)
        keys.push_back(Utf8(pair.key));
    EXPECT_EQ(keys, (std::vector<std::string>{"Zebra", "apple", "fig", "pear"})); // ordinal: capitals first
    EXPECT_EQ(map->get_Item(String::New("fig")), 3);
    EXPECT_TRUE(map->Remove(String::New("apple")));
    EXPECT_FALSE(map->ContainsKey(String::New("apple")));
    EXPECT_EQ(map->get_Count(), 3);
    // Adding a key that is present is an error here, while a JSON document that repeats a member
    // replaces the earlier value.
    EXPECT_EQ(Refusal([&] { map->Add(String::New("pear"), 1); }), "ArgumentException");
    EXPECT_EQ(Refusal([&] { map->get_Item(String::New("kiwi")); }), "KeyNotFoundException");
    EXPECT_EQ(Refusal([&] { map->Add(nullptr, 1); }), "ArgumentNullException");
    // The runtime name carries the number of type parameters after a backquote, which is 2 for the
    // key and the value.
    EXPECT_STREQ(pravik_class_get_name(pravik_object_get_class(map)), "SortedDictionary`2");
}

} // namespace
} // namespace jsontests
