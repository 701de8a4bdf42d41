// The font and text generator natives, called as managed code calls them, on
// managed classes of the tests' own: a generator's handle from Init to
// Dispose, a layout's results copied into script lists, and the failures a
// script sees.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/pravik/Array.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"
#include "runtime/bindings/text/TextBindings.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/text/NativeTextGenerator.h"
#include "runtime/text/TextScriptingCache.h"
#include "tests/bindings/ManagedEngineObjects.h"
#include "tests/support/RaisedFailure.h"
#include "tests/support/ReportCapture.h"
#include "tests/ui/text/TextTestSupport.h"

// The text module's managed classes, laid out as the engine's assembly lays
// them out.
namespace TavroEngine
{
// Adds no field to Object: what ties a wrapper to an engine font is the cached pointer that SetUp
// sets. A wrapper made without that step stands for a font that is gone.
class Font : public Object
{
    PRAVIK_OBJECT(Font, Object)
};

// Derives from pravik::Object and not from the engine's Object, so SetUp sets no cached pointer on
// it; m_Ptr is its one field, and it is set up with TextGenerator_Init instead.
class TextGenerator : public pravik::Object
{
    PRAVIK_OBJECT(TextGenerator, pravik::Object)
public:
    pravik::IntPtr m_Ptr;
};

// Fifteen fields of four bytes without padding make 60 bytes, the record size the byte comparisons
// below count with. The colour is a single int32_t. An added or resized field would make this type
// differ from the native record.
struct UIVertex
{
    float px, py, pz, nx, ny, nz;
    int32_t color;
    float u0, v0, u1, v1, tx, ty, tz, tw;
};
PRAVIK_VALUE_TYPE(UIVertex);

// Twelve bytes, a fifth of a UIVertex. The mismatch check puts this class in the vertex class's
// place because of that difference in size.
struct UICharInfo
{
    float x, y, charWidth;
};
PRAVIK_VALUE_TYPE(UICharInfo);

// The order of the fields matters: the test reads the copied bytes straight through this struct.
struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
};
PRAVIK_VALUE_TYPE(UILineInfo);

namespace
{
pravik::FieldInfo kGeneratorFields[] = {PRAVIK_FIELD(TextGenerator, m_Ptr, pravik::kFieldPrivate)};
pravik::FieldInfo kVertexFields[] = {
    PRAVIK_FIELD(UIVertex, px, pravik::kFieldPublic),    PRAVIK_FIELD(UIVertex, py, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, pz, pravik::kFieldPublic),    PRAVIK_FIELD(UIVertex, nx, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, ny, pravik::kFieldPublic),    PRAVIK_FIELD(UIVertex, nz, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, color, pravik::kFieldPublic), PRAVIK_FIELD(UIVertex, u0, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, v0, pravik::kFieldPublic),    PRAVIK_FIELD(UIVertex, u1, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, v1, pravik::kFieldPublic),    PRAVIK_FIELD(UIVertex, tx, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, ty, pravik::kFieldPublic),    PRAVIK_FIELD(UIVertex, tz, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, tw, pravik::kFieldPublic),
};
pravik::FieldInfo kCharFields[] = {
    PRAVIK_FIELD(UICharInfo, x, pravik::kFieldPublic),
    PRAVIK_FIELD(UICharInfo, y, pravik::kFieldPublic),
    PRAVIK_FIELD(UICharInfo, charWidth, pravik::kFieldPublic),
};
pravik::FieldInfo kLineFields[] = {
    PRAVIK_FIELD(UILineInfo, startCharIdx, pravik::kFieldPublic),
    PRAVIK_FIELD(UILineInfo, height, pravik::kFieldPublic),
    PRAVIK_FIELD(UILineInfo, topY, pravik::kFieldPublic),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(
    UIVertex, {.image = kEngine, .nameSpace = "TavroEngine", .name = "UIVertex", .fields = kVertexFields});
PRAVIK_DEFINE_VALUE_TYPE(
    UICharInfo, {.image = kEngine, .nameSpace = "TavroEngine", .name = "UICharInfo", .fields = kCharFields});
PRAVIK_DEFINE_VALUE_TYPE(
    UILineInfo, {.image = kEngine, .nameSpace = "TavroEngine", .name = "UILineInfo", .fields = kLineFields});
} // namespace TavroEngine

PRAVIK_DEFINE_CLASS(TavroEngine::Font,
                    {.image = TavroEngine::kEngine, .nameSpace = "TavroEngine", .name = "Font"});
PRAVIK_DEFINE_CLASS(TavroEngine::TextGenerator, {.image = TavroEngine::kEngine,
                                                 .nameSpace = "TavroEngine",
                                                 .name = "TextGenerator",
                                                 .fields = TavroEngine::kGeneratorFields});

namespace
{
// The message of the managed failure f raises, after its class name.
std::string RaisedMessage(const std::function<void()>& f)
{
    // Only a managed exception is turned into text; a C++ exception of another type passes through
    // and fails the calling test.
    try
    {
        f();
    }
    catch (const pravik::ManagedException& e)
    {
        // Class and message are joined so that one comparison checks both, as in
        // "NullReferenceException: GetRef".
        return std::string(e.Get()->GetClass()->decl.name) + ": " +
               System::String::ToUtf8(e.Get()->get_Message());
    }
    // Nothing was raised. The empty text equals none of the expected messages, so a call that
    // returns normally fails its expectation.
    return "";
}

// The player's scripting manager finds the result records in the engine's
// assembly; here the cache holds the tests' own classes.
class TextBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A copy by value, taken before the entries below are overwritten. The cache outlives the
        // fixture, so TearDown has to put this copy back for the tests that follow.
        m_SavedCache = GetTextScriptingCache();
        GetTextScriptingCache().textGenerator = ClassOf<TavroEngine::TextGenerator>();
        GetTextScriptingCache().uiVertex = ClassOf<TavroEngine::UIVertex>();
        GetTextScriptingCache().uiCharInfo = ClassOf<TavroEngine::UICharInfo>();
        GetTextScriptingCache().uiLineInfo = ClassOf<TavroEngine::UILineInfo>();
        m_FontWrapper = pravik::New<TavroEngine::Font>();
        ScriptingObjectSetCachedPtr(Managed(m_FontWrapper), m_Font.Get());
        m_Generator = Managed(pravik::New<TavroEngine::TextGenerator>());
        TextGenerator_Init(m_Generator);
    }
    void TearDown() override
    {
        // Runs while the font and the device still exist, since the fixture's members are
        // destroyed after TearDown.
        TextGenerator_Dispose_cpp(m_Generator);
        GetTextScriptingCache() = m_SavedCache;
    }

    // Lays out the text with the fixture's font and fixed settings and returns the native's
    // result, 1 for the layouts expected to work. The 100 and 50 come back as the width and height
    // of the extents.
    int32_t Populate(const char* text)
    {
        ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
        return TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
            m_Generator, reinterpret_cast<ScriptingStringPtr>(System::String::New(text)),
            Managed(m_FontWrapper), &white, 16, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100.0f, 50.0f, 0.5f,
            0.5f, 0, 0);
    }

    TextScriptingCache m_SavedCache;
    // Declared before the glyphs and the font, so it is built before them and destroyed after
    // them.
    TextTestDevice m_Device;
    StubGlyphs m_Glyphs{10, 20};
    StubFont m_Font;
    TavroEngine::Font* m_FontWrapper = nullptr;
    ScriptingObjectPtr m_Generator = nullptr;
};
} // namespace

TEST_F(TextBindingsTest, PopulateFillsTheScriptListsAndKeepsALongerItemArray)
{
    // Taken once for the whole test: later layouts go into the same native generator, and its data
    // is what the copied lists are compared with.
    NativeTextGenerator* native = GetNativeTextGenerator(m_Generator);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(TextGenerator_get_vertexCount(m_Generator), 0);

    ASSERT_EQ(Populate("ab\nc"), 1);
    // The text has four characters, the line break among them, and the layout adds one entry of
    // its own: 5 characters with 4 vertices each give 20.
    EXPECT_EQ(TextGenerator_get_vertexCount(m_Generator), 20);
    EXPECT_EQ(TextGenerator_get_characterCount(m_Generator), 5);
    EXPECT_EQ(TextGenerator_get_lineCount(m_Generator), 2);
    Rectf extents;
    TextGenerator_INTERNAL_get_rectExtents(m_Generator, &extents);
    EXPECT_EQ(extents.x, 0.0f);
    EXPECT_EQ(extents.y, 0.0f);
    EXPECT_NEAR(extents.width, 100.0f, 1e-3f);
    EXPECT_NEAR(extents.height, 50.0f, 1e-3f);

    // An empty list gets an array of exactly the vertices, byte for byte.
    auto* vertices = pravik::New<TavroEngine::ScriptList>();
    TextGenerator_GetVerticesInternal(m_Generator, Managed(vertices));
    ASSERT_NE(vertices->m_Items, nullptr);
    EXPECT_EQ(vertices->m_Items->Length(), 20u);
    EXPECT_EQ(vertices->m_Size, 20);
    // A new list starts at version 0, and each successful fill adds one.
    EXPECT_EQ(vertices->m_Version, 1);
    // 20 vertices of 60 bytes: all 1200 bytes must match, so a misplaced field shows even where
    // the counts agree.
    EXPECT_EQ(std::memcmp(vertices->m_Items->ElementAddress(0), native->GetVertices().data(), 20 * 60), 0);

    // A longer array stays; only the size and the version move.
    System::Array* longer = pravik::Array<TavroEngine::UIVertex>::New(32);
    // Only the array is exchanged. The size is still 20 and the version still 1 from the first
    // fill, so the 2 expected below comes from the next call.
    vertices->m_Items = longer;
    TextGenerator_GetVerticesInternal(m_Generator, Managed(vertices));
    EXPECT_EQ(vertices->m_Items, longer);
    EXPECT_EQ(vertices->m_Size, 20);
    EXPECT_EQ(vertices->m_Version, 2);
    EXPECT_EQ(std::memcmp(longer->ElementAddress(0), native->GetVertices().data(), 20 * 60), 0);

    auto* characters = pravik::New<TavroEngine::ScriptList>();
    TextGenerator_GetCharactersInternal(m_Generator, Managed(characters));
    ASSERT_EQ(characters->m_Size, 5);
    auto* firstCharacter = static_cast<TavroEngine::UICharInfo*>(characters->m_Items->ElementAddress(0));
    EXPECT_FLOAT_EQ(firstCharacter->x, native->GetCharacters()[0].cursorPos.x);
    // Half of the height of 50, plus a small rest. EXPECT_FLOAT_EQ allows four float steps, about
    // 0.000008 at this size, so a plain 25 would fail.
    EXPECT_FLOAT_EQ(firstCharacter->y, 25.00005f);

    auto* lines = pravik::New<TavroEngine::ScriptList>();
    TextGenerator_GetLinesInternal(m_Generator, Managed(lines));
    ASSERT_EQ(lines->m_Size, 2);
    auto* lineRecords = static_cast<TavroEngine::UILineInfo*>(lines->m_Items->ElementAddress(0));
    EXPECT_EQ(lineRecords[0].startCharIdx, 0);
    // Here a is 0, b is 1, the line break is 2 and c is 3: the break counts towards the line it
    // ends.
    EXPECT_EQ(lineRecords[1].startCharIdx, 3);
    EXPECT_FLOAT_EQ(lineRecords[0].topY, 25.00005f);

    // A shorter layout leaves the array and shrinks the size.
    ASSERT_EQ(Populate(""), 1);
    // Empty text still has the one added entry, hence 4 vertices. The array keeps its 32 places,
    // so a reader must go by m_Size and not by the array's length.
    TextGenerator_GetVerticesInternal(m_Generator, Managed(vertices));
    EXPECT_EQ(vertices->m_Items, longer);
    EXPECT_EQ(vertices->m_Size, 4);
    EXPECT_EQ(vertices->m_Version, 3);
}

TEST_F(TextBindingsTest, ScriptsSeeTheFailuresOfMissingListsFontsAndGenerators)
{
    // Gives the generator a layout first, so the failures below come from the null list and not
    // from missing results.
    ASSERT_EQ(Populate("ab"), 1);
    EXPECT_EQ(RaisedMessage([&] { TextGenerator_GetVerticesInternal(m_Generator, nullptr); }),
              "ArgumentException: The results list cannot be null");
    EXPECT_EQ(RaisedMessage([&] { TextGenerator_GetLinesInternal(m_Generator, nullptr); }),
              "ArgumentException: The results list cannot be null");

    // A disposed generator has no handle: every call fails as GetRef; a
    // second dispose is harmless.
    TextGenerator_Dispose_cpp(m_Generator);
    EXPECT_EQ(GetNativeTextGenerator(m_Generator), nullptr);
    TextGenerator_Dispose_cpp(m_Generator);
    EXPECT_EQ(RaisedMessage([&] { TextGenerator_get_vertexCount(m_Generator); }),
              "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedMessage([&] { Populate("ab"); }), "NullReferenceException: GetRef");
    // Kept for the mismatch check further down, which needs it still untouched: no array, size 0
    // and version 0.
    auto* list = pravik::New<TavroEngine::ScriptList>();
    EXPECT_EQ(RaisedMessage([&] { TextGenerator_GetCharactersInternal(m_Generator, Managed(list)); }),
              "NullReferenceException: GetRef");
    EXPECT_EQ(list->m_Version, 0);
    // Gives the same managed object a working native generator again, which the next part uses and
    // TearDown disposes.
    TextGenerator_Init(m_Generator);

    // Records of another size than the managed element type are not copied.
    ASSERT_EQ(Populate("ab"), 1);
    // From here the cache names a 12-byte class for vertices while the native record has 60 bytes.
    // TearDown undoes the change.
    GetTextScriptingCache().uiVertex = ClassOf<TavroEngine::UICharInfo>();
    ReportCapture reports;
    // Called without RaisedMessage: a mismatch is reported and the call returns, unlike the
    // failures above, which raise.
    TextGenerator_GetVerticesInternal(m_Generator, Managed(list));
    EXPECT_EQ(reports.CountContaining("does not match the native record layout"), 1);
    EXPECT_EQ(list->m_Items, nullptr);
    EXPECT_EQ(list->m_Size, 0);
    EXPECT_EQ(list->m_Version, 0);

    // A font wrapper whose font is gone raises a null reference.
    auto* orphan = pravik::New<TavroEngine::Font>();
    EXPECT_EQ(RaisedFailure([&] { Font_get_dynamic(Managed(orphan)); }), "NullReferenceException");
    EXPECT_EQ(RaisedFailure([&] { Font_HasCharacter(Managed(orphan), 'A'); }), "NullReferenceException");
}

TEST_F(TextBindingsTest, FontNativesReadTheFont)
{
    ScriptingObjectPtr font = Managed(m_FontWrapper);
    // Booleans cross as 32-bit integers, so true is compared as 1.
    EXPECT_EQ(Font_get_dynamic(font), 1);
    EXPECT_EQ(Font_get_fontSize(font), 16);
    EXPECT_EQ(Font_HasCharacter(font, 'A'), 1);
    // A font without a material reads as a null object and raises nothing.
    EXPECT_EQ(Font_get_material(font), nullptr);
}
