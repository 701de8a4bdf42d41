// Property-list documents: what each element reads as, the key paths, the
// document a save writes and reads back, and the faults that load as none.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "game/plugins/platform_formats/PropertyList.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/DateTime.h"
#include "tests/support/Joined.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace PropertyListTests
{
namespace
{
using game::PropertyList;
using System::String;

String* S(const std::string& text)
{
    return String::New(text);
}

// Puts the body inside a complete document. An empty body leaves a plist element with nothing in
// it, which loads as an empty dictionary and not as a fault.
std::string Document(const std::string& body)
{
    return Joined({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">",
                   body, "</plist>"});
}

// A value read, as a short text that shows its kinds.
std::string Shape(pravik::Object* value)
{
    if (value == nullptr)
        return "~";
    // Whole numbers have two marks, i: for int32 and l: for int64, because the reader picks the
    // type by size: 7 gives i:7 and 12345678901 gives l:12345678901.
    pravik::ClassInfo* k = value->GetClass();
    if (k == pravik::ClassOf<bool>())
        return pravik::Unbox<bool>(value) ? "true" : "false";
    if (k == pravik::ClassOf<int32_t>())
        return "i:" + std::to_string(pravik::Unbox<int32_t>(value));
    if (k == pravik::ClassOf<int64_t>())
        return "l:" + std::to_string(pravik::Unbox<int64_t>(value));
    if (k == pravik::ClassOf<float>())
    {
        char digits[32];
        // Nine significant digits tell any two floats apart, which is why 0.1f appears as
        // 0.100000001 in the save test.
        std::snprintf(digits, sizeof digits, "r:%.9g", double(pravik::Unbox<float>(value)));
        return digits;
    }
    // Dates are compared as ticks of 100 nanoseconds, so 2016-05-01 13:45:00 is
    // 635977071000000000. The kind of the date is not shown.
    if (k == pravik::ClassOf<System::DateTime>())
        return "d:" + std::to_string(pravik::Unbox<System::DateTime>(value).get_Ticks());
    if (auto* text = pravik::As<String>(value))
        return "\"" + text->ToUtf8() + "\"";
    // Only the number of bytes is shown, so the expected texts check the length of a data element
    // and not its contents.
    if (auto* bytes = pravik::As<pravik::Array<uint8_t>>(value))
        return "b:" + std::to_string(bytes->Length());
    if (auto* list = pravik::As<PropertyList::List>(value))
    {
        std::string out = "[";
        for (int32_t i = 0; i < list->get_Count(); ++i)
            out += (i != 0 ? "," : "") + Shape(list->get_Item(i));
        return out + "]";
    }
    if (auto* table = pravik::As<PropertyList::Dictionary>(value))
    {
        std::string out = "{";
        bool first = true;
        for (auto pair : *table)
        {
            out += (first ? "" : ",") + pair.key->ToUtf8() + "=" + Shape(pair.value);
            first = false;
        }
        return out + "}";
    }
    // Any other class ends here, a boxed double among them, so an r: in an expected text proves
    // that the real was read as a float.
    return "?";
}

TEST(PropertyList, DocumentsReadAsTheirValuesAndFaultsLoadAsNone)
{
    struct Case
    {
        const char* body;
        const char* shape; // nullptr: the load fails with one error
    };
    // Spaces around an integer are dropped, but a string keeps its own. The line break inside AAEC
    // Aw== is skipped and gives four bytes. An unknown element leaves its key with none and
    // reading goes on, while a key with nothing after it fails the whole document, as do the
    // impossible date 30 February and an integer beyond 64 bits.
    const Case cases[] = {
        {"<dict><key>a</key><string>text</string><key>b</key><integer>7</integer><key>c</key><true/></dict>",
         "{a=\"text\",b=i:7,c=true}"},
        // Comments between a key and its value no longer shift the pairs.
        {"<dict><key>a</key><!-- note --><integer>1</integer><key>b</key><false/></dict>", "{a=i:1,b=false}"},
        {"<dict><key>big</key><integer>12345678901</integer><key>neg</key><integer> -5 </integer></dict>",
         "{big=l:12345678901,neg=i:-5}"},
        {"<dict><key>r</key><real>1.5</real><key>e</key><real>-2.5e2</real></dict>", "{r=r:1.5,e=r:-250}"},
        {"<dict><key>d</key><date>2016-05-01T13:45:00Z</date><key>b</key><data>AAEC\nAw==</data></dict>",
         "{d=d:635977071000000000,b=b:4}"},
        {"<dict><key>n</key><dict><key>x</key><array><integer>1</integer><string/></array></dict></dict>",
         "{n={x=[i:1,\"\"]}}"},
        {"<dict><key>other</key><colour>red</colour><key>k</key><integer>2</integer></dict>",
         "{other=~,k=i:2}"},
        {"<dict><key>k</key><string>a &amp; b &#x41;</string></dict>", "{k=\"a & b A\"}"},
        // White space between elements is dropped, never a text's own.
        {"<dict>\n  <key> k </key>\n  <string>   </string>\n</dict>", "{ k =\"   \"}"},
        {"", "{}"},
        {"<dict><key>a</key><integer>1</integer><key>lonely</key></dict>", nullptr},
        {"<dict><key>a</key><integer>1.5</integer></dict>", nullptr},
        {"<dict><key>a</key><integer>99999999999999999999</integer></dict>", nullptr},
        {"<dict><key>a</key><real>1,5</real></dict>", nullptr},
        {"<dict><key>a</key><date>2016-02-30T00:00:00Z</date></dict>", nullptr},
        {"<dict><key>a</key><data>A*==</data></dict>", nullptr},
        {"<dict><key>a</key><string>open</dict>", nullptr},
        {"<array><integer>1</integer></array>", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        ReportCapture reports;
        PropertyList* list = PropertyList::LoadFromText(S(Document(c.body)));
        if (c.shape == nullptr)
        {
            EXPECT_EQ(list, nullptr);
            // A failed load is reported exactly once, however deep the fault was, and a good one
            // below not at all.
            EXPECT_EQ(reports.CountContaining("PropertyList: "), 1);
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Shape(list->get_Values()), c.shape);
        EXPECT_EQ(reports.CountContaining("PropertyList: "), 0);
    }
}

// Neither an entity declared by the document nor an outside one is taken
// in: a value that refers to one does not load, and nothing is fetched.
TEST(PropertyList, EntitiesAreNeverExpandedOrFetched)
{
    TemporaryFolder folder;
    const std::string secret = folder / "secret.txt";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the document that points to it is read. As the file really exists, a refusal below cannot
    // come from a missing target.
    std::ofstream(secret) << "hidden";
    const std::string text = Joined(
        {"<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY outside SYSTEM \"file://", secret,
         "\"><!ENTITY inside \"x\">]><plist version=\"1.0\"><dict><key>a</key><string>&outside;</string>"
         "</dict></plist>"});
    ReportCapture reports;
    EXPECT_EQ(PropertyList::LoadFromText(S(text)), nullptr);
    // The text of the file must not reach the log either, for instance as part of an error
    // message.
    EXPECT_EQ(reports.CountContaining("hidden"), 0);
    // The same with an entity whose text stands in the document itself, so no file is involved.
    // The predefined &amp; and character numbers such as &#x41; still read, as a row of the table
    // above shows.
    const std::string inner = Joined({"<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY inside \"x\">]>"
                                      "<plist version=\"1.0\"><dict><key>a</key><string>&inside;</string>"
                                      "</dict></plist>"});
    EXPECT_EQ(PropertyList::LoadFromText(S(inner)), nullptr);
}

TEST(PropertyList, KeyPathsDescendAndAddValueStoresUnderTheNamedDictionary)
{
    PropertyList* list = PropertyList::LoadFromText(S(Document(
        "<dict><key>a</key><dict><key>b</key><integer>1</integer></dict><key>s</key><string>x</string>"
        "</dict>")));
    ASSERT_NE(list, nullptr);
    // Compared by pointer: a null or empty path gives the outermost dictionary itself and not a
    // copy of it.
    EXPECT_EQ(list->GetKeyPathValue(nullptr), list->get_Values());
    EXPECT_EQ(list->GetKeyPathValue(S("")), list->get_Values());
    EXPECT_EQ(Shape(list->GetKeyPathValue(S("a/b"))), "i:1");
    {
        ReportCapture reports;
        // s holds a string, so there is nothing to descend into. That is reported just like the
        // absent key in the next line, which makes the two messages counted below.
        EXPECT_EQ(list->GetKeyPathValue(S("s/below")), nullptr);
        EXPECT_EQ(list->GetKeyPathValue(S("missing")), nullptr);
        EXPECT_EQ(reports.CountContaining("no value at the key path"), 2);
    }
    // The part after the last slash is the key and what comes before it names the dictionary. With
    // no slash the value goes into the outermost one.
    list->AddValue(S("top"), pravik::Box(int32_t(3)));
    list->AddValue(S("a/b"), pravik::Box(int32_t(7)));
    // Nothing follows the last slash, so the key is the empty text, and the value is stored inside
    // a under that key.
    list->AddValue(S("a//"), S("empty key"));
    {
        ReportCapture reports;
        // AddValue does not create the dictionaries on its path. This one is reported, and the
        // final check shows that nothing was stored.
        list->AddValue(S("nowhere/c"), pravik::Box(true));
        EXPECT_EQ(reports.CountContaining("no value at the key path"), 1);
    }
    EXPECT_EQ(Shape(list->get_Values()), "{a={b=i:7,=\"empty key\"},s=\"x\",top=i:3}");
}

TEST(PropertyList, ASavedDocumentReadsBackWithEveryKindAndAFailedSaveKeepsTheOldFile)
{
    TemporaryFolder folder;
    const std::string path = folder / "Settings.plist";
    // The document starts with an empty dictionary a, because a/b can only be stored if a is
    // already there.
    PropertyList* list = PropertyList::LoadFromText(S(Document("<dict><key>a</key><dict/></dict>")));
    ASSERT_NE(list, nullptr);
    list->AddValue(S("a/b"), pravik::Box(int32_t(7)));
    list->AddValue(S("when"),
                   pravik::Box(System::DateTime::New(2016, 5, 1, 13, 45, 0, 0, System::DateTimeKind::Utc)));
    list->AddValue(S("ratio"), pravik::Box(0.1f));
    // Below the smallest int32, -2147483648, so this value has to come back as an int64.
    list->AddValue(S("wide"), pravik::Box(int64_t(-9000000000)));
    list->AddValue(S("bytes"), pravik::Array<uint8_t>::New({0, 1, 2, 255}));
    list->AddValue(S("text"), S("<&> caf\xc3\xa9"));
    // A null entry is left out of the saved document, so the key gone is missing from what is read
    // back.
    list->AddValue(S("gone"), nullptr);
    auto* items = pravik::New<PropertyList::List>();
    items->Add(pravik::Box(false));
    // A null inside a list is dropped too, which moves the items after it: 2.5 is stored at index
    // 2 and comes back at index 1.
    items->Add(nullptr);
    // Stored as a double but read back as a float, so the kind of a real is not kept over a save.
    items->Add(pravik::Box(2.5));
    list->AddValue(S("items"), items);
    // The device's culture does not change the decimal point written or read.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = before != nullptr ? before : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_TRUE(list->Save(S(path)));
    PropertyList* back = PropertyList::LoadFromFile(S(path));
    // Put back before the checks, because Shape prints floats with snprintf, which would itself
    // use the decimal mark of the locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Shape(back->GetKeyPathValue(S("a/b"))), "i:7");
    EXPECT_EQ(Shape(back->get_Values()),
              "{a={b=i:7},when=d:635977071000000000,ratio=r:0.100000001,wide=l:-9000000000,bytes=b:4,"
              "text=\"<&> caf\xc3\xa9\",items=[false,r:2.5]}");

    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A search from the back that may only start at 0, so it finds the text only at the very
    // beginning: the UTF-8 byte order mark, the XML declaration and then the document type.
    EXPECT_EQ(file.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC", 0),
              0u);
    // Fixes the layout as well as the content: one element on a line, indented by one tab for each
    // level.
    EXPECT_NE(
        file.find(
            "<plist "
            "version=\"1.0\">\n<dict>\n\t<key>a</key>\n\t<dict>\n\t\t<key>b</key>\n\t\t<integer>7</integer>"),
        std::string::npos)
        << file;

    // A text XML cannot hold, or a folder that is not there: refused, the
    // saved file untouched and nothing left beside it.
    ReportCapture reports;
    // The character U+0001 is not allowed in XML 1.0, not even as a character number, so no
    // escaping could save this text.
    back->AddValue(S("bad"), S(std::string("a\x01", 2)));
    EXPECT_FALSE(back->Save(S(path)));
    EXPECT_FALSE(back->Save(S(folder / "no/such/folder.plist")));
    // One report for each of the two refused saves.
    EXPECT_EQ(reports.CountContaining("PropertyList: "), 2);
    std::ifstream again(path, std::ios::binary);
    // The file is read again and compared byte for byte with what it held before the refused
    // saves.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), file);
    EXPECT_FALSE(std::ifstream(path + ".saving").good());
}

TEST(PropertyList, AMissingOrDamagedFileLoadsAsNone)
{
    TemporaryFolder folder;
    ReportCapture reports;
    EXPECT_EQ(PropertyList::LoadFromFile(S(folder / "absent.plist")), nullptr);
    // The message has to contain the full path, so that the log tells which file was looked for.
    EXPECT_TRUE(reports.Contains("there is no property list at " + (folder / "absent.plist")));
    PropertyList* list =
        PropertyList::LoadFromText(S(Document("<dict><key>k</key><integer>1</integer></dict>")));
    ASSERT_NE(list, nullptr);
    const std::string path = folder / "cut.plist";
    // Starting from a file that Save itself wrote makes the cuts below the only thing wrong with
    // it.
    ASSERT_TRUE(list->Save(S(path)));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first cut ends the file in the middle. The second takes only the last three bytes, so
    // all the entries are there and just the closing plist tag is damaged; that has to fail as
    // well.
    for (size_t cut : {bytes.size() / 2, bytes.size() - 3})
    {
        // Each cut is taken from the complete bytes in memory, and trunc empties the file first,
        // so the second round does not build on the first.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
        EXPECT_EQ(PropertyList::LoadFromFile(S(path)), nullptr) << cut;
    }
    // Text that replaced the document of a list already loaded leaves its entries.
    EXPECT_FALSE(list->ParseText(S("<plist><dict><key>")));
    // A failed parse must not touch what the list already holds, so k is still 1 after the broken
    // text.
    EXPECT_EQ(Shape(list->get_Values()), "{k=i:1}");
}

} // namespace
} // namespace PropertyListTests
