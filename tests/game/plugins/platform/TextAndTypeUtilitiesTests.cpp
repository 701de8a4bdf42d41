// The bridge's text helpers (markers, case, Base64 of UTF-8), the path of a
// transform in its hierarchy, and the types of the class library's type
// codes with their zero values.
#include <gtest/gtest.h>

#include "game/plugins/platform/StringUtility.h"
#include "game/plugins/platform/TransformUtility.h"
#include "game/plugins/platform/TypeUtility.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/DBNull.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/Decimal.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/RaisedFailure.h"

namespace TextAndTypeUtilitiesTests
{
namespace
{
using game::StringUtility;
using game::TypeUtility;
using System::String;

String* S(const char* text)
{
    return text == nullptr ? nullptr : String::New(text);
}

// The result is the text after the first start marker up to the next end marker. If either marker
// is missing the result is an empty string, not null, so the loop can convert it without a check.
TEST(StringUtility, TextBetweenMarkers)
{
    struct Case
    {
        const char* text;
        const char* start;
        const char* end;
        bool ignoreCase;
        const char* between;
    };
    // The end marker is looked for after the start marker. In "a<>b<>c" the start is found at 1,
    // the search goes on from 3 and finds the end at 4, which leaves "b"; searching from 1 again
    // would match the same marker twice.
    const Case cases[] = {
        {"<b>word</b>", "<b>", "</b>", false, "word"},
        {"</b> then <b>word", "<b>", "</b>", false, ""}, // the end marker only before the start
        {"no markers", "<b>", "</b>", false, ""},
        {"abc;def", "", ";", false, "abc"}, // an empty start marker: the end is looked for from 0
        {"x[KEY]value[/KEY]", "[key]", "[/key]", true, "value"},
        {"x[KEY]value[/KEY]", "[key]", "[/key]", false, ""},
        {"a<>b<>c", "<>", "<>", false, "b"},
        {"Ünïcode«Wert»", "«", "»", false, "Wert"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringUtility::GetTextBetween(S(c.text), S(c.start), S(c.end), c.ignoreCase)->ToUtf8(),
                  c.between);
    }
    // A null text and a null marker raise different exceptions, and both names are fixed here.
    EXPECT_EQ(RaisedFailure([] { StringUtility::GetTextBetween(nullptr, S("a"), S("b"), false); }),
              "NullReferenceException");
    EXPECT_EQ(RaisedFailure([] { StringUtility::GetTextBetween(S("ab"), nullptr, S("b"), false); }),
              "ArgumentNullException");
}

TEST(StringUtility, ContainsPrintableAndBase64)
{
    EXPECT_TRUE(StringUtility::Contains(S("the quick brown fox"), S("QUICK"), true));
    EXPECT_FALSE(StringUtility::Contains(S("the quick brown fox"), S("QUICK"), false));
    EXPECT_TRUE(StringUtility::Contains(S("the quick brown fox"), S("brown"), false));
    EXPECT_EQ(RaisedFailure([] { StringUtility::Contains(nullptr, S("a"), false); }),
              "NullReferenceException");

    EXPECT_EQ(StringUtility::GetPrintableString(nullptr)->ToUtf8(), "<null>");
    String* kept = S("kept");
    // Compares pointers, so a non-null string has to come back as the same object and not as an
    // equal copy.
    EXPECT_EQ(StringUtility::GetPrintableString(kept), kept);

    // Two bytes, 0x68 and 0x69, fill three Base64 digits and one pad sign. A byte-order mark would
    // add three bytes in front and UTF-16 would give four bytes, so either would change the text.
    EXPECT_EQ(StringUtility::ToBase64(S("hi"))->ToUtf8(), "aGk=") << "UTF-8 bytes, no byte-order mark";
    // Covers the empty string and characters of one to four UTF-8 bytes. The die at the end lies
    // outside the basic plane, so it also needs a surrogate pair in UTF-16.
    for (const char* text : {"", "plain", "Größe ½ — ☃ 🎲"})
        EXPECT_EQ(StringUtility::FromBase64(StringUtility::ToBase64(S(text)))->ToUtf8(), text);
    EXPECT_EQ(RaisedFailure([] { StringUtility::FromBase64(S("not base64!")); }), "FormatException");
}

TEST(TypeUtility, TypeCodesAndDefaultValues)
{
    struct Row
    {
        int32_t code;
        System::Type* type;
    };
    // Each row pairs a code with the type it must give. Codes 0 and 17 are within range but have
    // no type, so they yield null, while 19 and -1 below fall outside the range and raise.
    const Row rows[] = {
        {0, nullptr},
        {1, pravik::Typeof<pravik::Object>()},
        {2, pravik::Typeof<System::DBNull>()},
        {3, pravik::Typeof<bool>()},
        {4, pravik::Typeof<char16_t>()},
        {5, pravik::Typeof<int8_t>()},
        {6, pravik::Typeof<uint8_t>()},
        {7, pravik::Typeof<int16_t>()},
        {8, pravik::Typeof<uint16_t>()},
        {9, pravik::Typeof<int32_t>()},
        {10, pravik::Typeof<uint32_t>()},
        {11, pravik::Typeof<int64_t>()},
        {12, pravik::Typeof<uint64_t>()},
        {13, pravik::Typeof<float>()},
        {14, pravik::Typeof<double>()},
        {15, pravik::Typeof<System::Decimal>()},
        {16, pravik::Typeof<System::DateTime>()},
        {17, nullptr},
        {18, pravik::Typeof<String>()},
    };
    // Types are compared by pointer, which relies on there being one type object for each class.
    for (const Row& row : rows)
        EXPECT_EQ(TypeUtility::GetTypeFromTypeCode(row.code), row.type) << row.code;
    EXPECT_EQ(TypeUtility::GetTypeFromTypeCode(2)->get_FullName()->ToUtf8(), "System.DBNull");
    EXPECT_EQ(RaisedFailure([] { TypeUtility::GetTypeFromTypeCode(19); }), "IndexOutOfRangeException");
    EXPECT_EQ(RaisedFailure([] { TypeUtility::GetTypeFromTypeCode(-1); }), "IndexOutOfRangeException");

    // A value type yields a boxed zero: 0 for int32 and zero ticks for a date. A reference type
    // such as String yields null, and a null type raises.
    pravik::Object* zero = TypeUtility::GetDefaultValue(pravik::Typeof<int32_t>());
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->Equals(pravik::Box<int32_t>(0)));
    pravik::Object* date = TypeUtility::GetDefaultValue(pravik::Typeof<System::DateTime>());
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(pravik::Unbox<System::DateTime>(date).get_Ticks(), 0);
    EXPECT_EQ(TypeUtility::GetDefaultValue(pravik::Typeof<String>()), nullptr);
    EXPECT_EQ(RaisedFailure([] { TypeUtility::GetDefaultValue(nullptr); }), "NullReferenceException");
}

// Adds nothing to the scene fixture; it gives these tests a suite name of their own.
class TransformPath : public GameSceneTest
{
};

// Every name is preceded by a slash, so the path of a root object starts with one too.
TEST_F(TransformPath, NamesEveryObjectFromTheRootDown)
{
    TavroEngine::GameObject* root = MakeGameObject("Root");
    TavroEngine::GameObject* leaf = MakeGameObject("Leaf", root);
    TavroEngine::GameObject* tip = MakeGameObject("Tip", leaf);
    EXPECT_EQ(game::TransformUtility::GetPath(root->get_transform())->ToUtf8(), "/Root");
    EXPECT_EQ(game::TransformUtility::GetPath(leaf->get_transform())->ToUtf8(), "/Root/Leaf");
    EXPECT_EQ(game::TransformUtility::GetPath(tip->get_transform())->ToUtf8(), "/Root/Leaf/Tip");
    EXPECT_EQ(game::TransformUtility::GetPath(nullptr), nullptr);
    // The transform is fetched before its object is destroyed. The pointer is still not null
    // afterwards, so GetPath has to notice that the engine object behind it is gone and return
    // null as it does for a null transform.
    TavroEngine::Transform* gone = tip->get_transform();
    TavroEngine::Object::DestroyImmediate(tip);
    EXPECT_EQ(game::TransformUtility::GetPath(gone), nullptr);
}

} // namespace
} // namespace TextAndTypeUtilitiesTests
