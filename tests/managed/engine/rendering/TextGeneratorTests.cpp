// The text generator's managed side over natives that count their calls:
// equal requests are served from the last generation, settings are
// validated against the font, the lists are copied once per generation,
// and a disposed generator is released once. Also the font's rebuild
// notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "managed/engine/rendering/Font.h"
#include "managed/engine/rendering/TextGenerator.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Throw.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"

namespace TextGeneratorTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::Bound;
using managed_tests::RaisedClass;
using managed_tests::RaisedMessage;

// What the stand-in natives saw.
struct TextNatives
{
    // Goes up once for each call that gets past the receiver check, so a request answered from the
    // cache leaves it alone. Tests compare it before and after a call.
    int populates = 0;
    // Generators the collector finalises during a test release too: each
    // release is kept by generator.
    std::vector<TextGenerator*> released;
    // Starts at -1 so that a native call that was not reached differs from one that was given 0,
    // the value a dropped size arrives as.
    int lastFontSize = -1;
    int lastFontStyle = -1;
    bool lastBestFit = false;
    bool lastFlagA = false;
    bool lastFlagB = false;
    // Set by a test to choose what the next generation yields. It feeds both the vertex count and
    // the number of vertices written into the list.
    int vertexCount = 0;
    // Counts list fills, which is how a test tells a cached list from one fetched again.
    int vertexCopies = 0;
    float extentsWidth = 0;
};
TextNatives g_Text;
// Its address alone matters, as a non-null value for the slot. The number itself is not read.
int g_Generator; // what the native slot points at while a generator lives

// Fonts with an odd instance ID are dynamic.
int32_t FontGetDynamic(Font* font)
{
    // A null font or one that converts to false raises the managed exception here, so a caller has
    // to deal with a missing font before it asks whether the font is dynamic.
    if (font == nullptr || !TavroEngine::Object::op_Implicit(font))
        pravik::ThrowManaged(pravik::NewException<System::NullReferenceException>("GetRef"));
    return font->m_InstanceID % 2;
}
void GeneratorInit(TextGenerator* self)
{
    // A non-null slot is what Receiver accepts as a living generator.
    self->m_Ptr.m_value = &g_Generator;
}
void GeneratorDispose(TextGenerator* self)
{
    // A release is recorded while the slot is still set. A repeated call on an emptied slot adds
    // no entry.
    if (self->m_Ptr.m_value != nullptr)
        g_Text.released.push_back(self);
    // Emptying the slot is what makes every later native call on this generator raise in Receiver.
    self->m_Ptr.m_value = nullptr;
}
// Shared guard of the natives below: a null generator or an empty slot raises
// NullReferenceException with the text "GetRef", otherwise the generator comes back unchanged.
TextGenerator* Receiver(TextGenerator* self)
{
    if (self == nullptr || self->m_Ptr.m_value == nullptr)
        pravik::ThrowManaged(pravik::NewException<System::NullReferenceException>("GetRef"));
    return self;
}
// Records the values as they arrive from the managed side, that is after validation against the
// font. The order and types of the parameters must match the managed caller, since the table
// stores a bare pointer.
int32_t GeneratorPopulate(TextGenerator* self, System::String*, Font*, Color*, int32_t fontSize, float, float,
                          int32_t style, int32_t, int32_t bestFit, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t, float, float, float, float, int32_t flagA, int32_t flagB)
{
    Receiver(self);
    ++g_Text.populates;
    g_Text.lastFontSize = fontSize;
    g_Text.lastFontStyle = style;
    g_Text.lastBestFit = bestFit != 0;
    g_Text.lastFlagA = flagA != 0;
    g_Text.lastFlagB = flagB != 0;
    // Nonzero means success, which Populate hands on as true.
    return 1;
}
int32_t GeneratorVertexCount(TextGenerator* self)
{
    Receiver(self);
    return g_Text.vertexCount;
}
void GeneratorVertices(TextGenerator* self, pravik::Object* list)
{
    Receiver(self);
    ++g_Text.vertexCopies;
    // The cast is unchecked, so the managed side has to pass its vertex list and no other list.
    auto* vertices = static_cast<TextGenerator::VertexList*>(list);
    // Clearing first keeps a second copy from adding to the vertices of the previous generation.
    vertices->Clear();
    for (int i = 0; i < g_Text.vertexCount; ++i)
        vertices->Add(UIVertex::simpleVert);
}
void GeneratorRectExtents(TextGenerator* self, Rect* out)
{
    Receiver(self);
    *out = Rect(0, 0, g_Text.extentsWidth, 10);
}

// Each key is the full managed name of a native method. The casts drop the signatures, so the
// compiler cannot catch a row whose function takes other parameters.
const managed_tests::NativeRow kTextRows[] = {
    {"TavroEngine.Font::get_dynamic", reinterpret_cast<const void*>(&FontGetDynamic)},
    {"TavroEngine.TextGenerator::Init", reinterpret_cast<const void*>(&GeneratorInit)},
    {"TavroEngine.TextGenerator::Dispose_cpp", reinterpret_cast<const void*>(&GeneratorDispose)},
    {"TavroEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
     reinterpret_cast<const void*>(&GeneratorPopulate)},
    {"TavroEngine.TextGenerator::get_vertexCount", reinterpret_cast<const void*>(&GeneratorVertexCount)},
    {"TavroEngine.TextGenerator::GetVerticesInternal", reinterpret_cast<const void*>(&GeneratorVertices)},
    {"TavroEngine.TextGenerator::INTERNAL_get_rectExtents",
     reinterpret_cast<const void*>(&GeneratorRectExtents)},
};

class TextGeneratorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture object is built anew for each test, so the flag has to be static for the
        // rows to be added once per process.
        static bool s_Registered = false;
        if (!s_Registered)
            managed_tests::AddNativeRows(kTextRows);
        s_Registered = true;
        // Replacing the whole record resets counters and last values together, including fields
        // added later.
        g_Text = TextNatives{};
        m_Log = &managed_tests::RecordingNatives();
    }
    // Counts log calls whose first argument is 2 over the whole record, so the numbers a test
    // expects are running totals.
    int Warnings() const
    {
        int count = 0;
        for (const std::string& call : m_Log->calls)
            count += call.starts_with("DebugLogHandler::Internal_Log(2,") ? 1 : 0;
        return count;
    }
    static TextGenerationSettings Settings(Font* font)
    {
        // Value initialisation leaves size, style and best fit at zero, so a fixed font gets no
        // warning until a test sets one of them.
        TextGenerationSettings s{};
        s.font = font;
        s.color = Color(1, 1, 1, 1);
        s.scaleFactor = 1;
        s.lineSpacing = 1;
        s.generationExtents = Vector2(200, 50);
        s.pivot = Vector2(0.5f, 0.5f);
        return s;
    }

    managed_tests::NativeRecord* m_Log = nullptr;
    // The instance ID picks the kind: 3 % 2 is 1, a dynamic font, while 4 % 2 below is 0, a fixed
    // one.
    Font* m_Dynamic = Bound<Font>(3);
    Font* m_Fixed = Bound<Font>(4);
};

TEST_F(TextGeneratorTest, EqualRequestsAreServedFromTheLastGeneration)
{
    auto* generator = pravik::New<TextGenerator>();
    System::String* text = System::String::New("abc");
    TextGenerationSettings settings = Settings(m_Dynamic);
    settings.fontSize = 12;
    EXPECT_TRUE(generator->Populate(text, settings));
    // A new string object with the same characters still hits the cache, so the text is compared
    // by content and not by reference.
    EXPECT_TRUE(generator->Populate(System::String::New("abc"), settings));
    EXPECT_EQ(g_Text.populates, 1);

    // One altered setting and whether it must cause a new generation.
    struct Change
    {
        const char* what;
        void (*apply)(TextGenerationSettings&);
        bool regenerates;
    };
    // Floats are compared with a tolerance: 0.5f plus 1e-7f is a different float, yet it counts as
    // equal, while 0.5 more on the extents does not. A change of layoutFlagA by itself is ignored.
    const Change changes[] = {
        {"layoutFlagA alone", [](TextGenerationSettings& s) { s.layoutFlagA = !s.layoutFlagA; }, false},
        {"pivot by 1e-7", [](TextGenerationSettings& s) { s.pivot.x += 1e-7f; }, false},
        {"colour by 1e-7", [](TextGenerationSettings& s) { s.color.g -= 1e-7f; }, false},
        {"font size", [](TextGenerationSettings& s) { s.fontSize = 13; }, true},
        {"layoutFlagB", [](TextGenerationSettings& s) { s.layoutFlagB = true; }, true},
        {"vertical overflow", [](TextGenerationSettings& s) { s.verticalOverflow = TextOverflow::Overflow; },
         true},
        {"extents", [](TextGenerationSettings& s) { s.generationExtents.y += 0.5f; }, true},
        {"font", [](TextGenerationSettings& s) { s.font = nullptr; }, true},
    };
    for (const Change& change : changes)
    {
        TextGenerationSettings changed = settings;
        change.apply(changed);
        int before = g_Text.populates;
        generator->Populate(text, changed);
        EXPECT_EQ(g_Text.populates - before, change.regenerates ? 1 : 0) << change.what;
        // Brings the last generation back to the base settings. Without this, the next row would
        // be compared with the previous row's change as well as its own.
        generator->Populate(text, settings);
    }

    // An infinity is not nearly equal to itself, so the very same bytes ask
    // again each time.
    TextGenerationSettings unbounded = settings;
    // Infinity minus infinity is NaN, and a less-than test against NaN is false.
    unbounded.generationExtents.x = std::numeric_limits<float>::infinity();
    int before = g_Text.populates;
    generator->Populate(text, unbounded);
    generator->Populate(text, unbounded);
    EXPECT_EQ(g_Text.populates - before, 2);

    // The first call differs from the last request in text and extents and generates once.
    // Invalidate then makes the identical third line generate again, which gives 2.
    before = g_Text.populates;
    generator->Populate(System::String::New("abd"), settings);
    generator->Invalidate();
    generator->Populate(System::String::New("abd"), settings);
    EXPECT_EQ(g_Text.populates - before, 2);
}

// Follows one request through a fixed font, no font and a dynamic font, checking what reaches the
// native side and how many warnings have built up.
TEST_F(TextGeneratorTest, WithoutADynamicFontSizeStyleAndBestFitAreDroppedWithAWarningEach)
{
    auto* generator = pravik::New<TextGenerator>();
    TextGenerationSettings settings = Settings(m_Fixed);
    settings.fontSize = 14;
    generator->Populate(System::String::New("x"), settings);
    EXPECT_EQ(g_Text.lastFontSize, 0);
    EXPECT_EQ(Warnings(), 1);
    // The cache keeps the settings as they were asked for. Had it kept the validated size 0, the
    // repeat with 14 would not match and would warn again.
    EXPECT_EQ(generator->m_LastSettings.fontSize, 14) << "kept as asked";
    generator->Populate(System::String::New("x"), settings);
    EXPECT_EQ(g_Text.populates, 1);
    EXPECT_EQ(Warnings(), 1) << "served from the cache, no new warning";

    settings.fontStyle = FontStyle::Bold;
    settings.resizeTextForBestFit = true;
    // The dynamic query raises on a null font, so this also shows that a missing font is treated
    // as not dynamic without asking.
    settings.font = nullptr;
    generator->Populate(System::String::New("x"), settings);
    EXPECT_EQ(g_Text.lastFontStyle, 0);
    EXPECT_FALSE(g_Text.lastBestFit);
    // The total goes from 1 to 3: two new warnings, although size, style and best fit are all set.
    EXPECT_EQ(Warnings(), 3);

    // A dynamic font keeps everything.
    settings.font = m_Dynamic;
    generator->Populate(System::String::New("x"), settings);
    EXPECT_EQ(g_Text.lastFontSize, 14);
    EXPECT_EQ(g_Text.lastFontStyle, 1);
    EXPECT_TRUE(g_Text.lastBestFit);
    EXPECT_EQ(Warnings(), 3);
}

TEST_F(TextGeneratorTest, VisibleCharactersComeFromTheQuadsAfterTheFirst)
{
    struct Case
    {
        const char* text;
        int vertices;
        int visible;
    };
    // With four vertices to a quad and the first quad left out, 20 vertices give 20 / 4 - 1 = 4,
    // capped by the text length: 3 for "abc", 4 for ten letters. Six vertices hold one whole quad
    // and give 0, and no vertices give 0 rather than -1.
    const Case cases[] = {{"", 20, 0}, {"abc", 20, 3}, {"abcdefghij", 20, 4}, {"abc", 0, 0}, {"abc", 6, 0}};
    auto* generator = pravik::New<TextGenerator>();
    EXPECT_EQ(generator->get_characterCountVisible(), 0) << "nothing generated";
    for (const Case& c : cases)
    {
        g_Text.vertexCount = c.vertices;
        generator->Populate(System::String::New(c.text), Settings(m_Dynamic));
        EXPECT_EQ(generator->get_characterCountVisible(), c.visible) << c.text << " " << c.vertices;
    }
}

TEST_F(TextGeneratorTest, ListsAreCopiedOncePerGenerationAndPreferredSizesLeaveTheCallersSettings)
{
    auto* generator = pravik::New<TextGenerator>(10);
    // Room is made for one character more than asked: 10 + 1 = 11 characters and 11 * 4 = 44
    // vertices.
    EXPECT_EQ(generator->m_Verts->get_Capacity(), 44);
    EXPECT_EQ(generator->m_Characters->get_Capacity(), 11);
    EXPECT_EQ(generator->m_Lines->get_Capacity(), 20);
    g_Text.vertexCount = 8;
    generator->Populate(System::String::New("ab"), Settings(m_Dynamic));
    TextGenerator::VertexList* verts = generator->get_verts();
    // The second read returns the same list object and adds no copy.
    EXPECT_EQ(generator->get_verts(), verts);
    EXPECT_EQ(verts->get_Count(), 8);
    EXPECT_EQ(g_Text.vertexCopies, 1);
    // A new text makes a new generation, which marks the lists as stale. The copy itself waits for
    // the next get_verts.
    generator->Populate(System::String::New("abc"), Settings(m_Dynamic));
    generator->get_verts();
    EXPECT_EQ(g_Text.vertexCopies, 2);

    g_Text.extentsWidth = 42;
    TextGenerationSettings settings = Settings(m_Dynamic);
    // The width comes from the extents that the native returns, after a generation with changed
    // settings. The checks below show that the change was made to a copy.
    EXPECT_EQ(generator->GetPreferredWidth(System::String::New("abc"), settings), 42.0f);
    EXPECT_EQ(settings.horizontalOverflow, TextOverflow::Contain);
    EXPECT_FALSE(settings.updateBounds);
    EXPECT_EQ(generator->m_LastSettings.horizontalOverflow, TextOverflow::Overflow);
}

// The slot is empty after the first Dispose, so the second one and the finalizer find nothing to
// release.
TEST_F(TextGeneratorTest, DisposeReleasesOnceAndLaterCallsFailCleanly)
{
    auto* generator = pravik::New<TextGenerator>();
    generator->Dispose();
    generator->Dispose();
    generator->Finalize();
    EXPECT_EQ(std::count(g_Text.released.begin(), g_Text.released.end(), generator), 1);
    EXPECT_EQ(RaisedMessage([&] { generator->get_vertexCount(); }, "NullReferenceException"), "GetRef");
    // The null text is not what raises: the receiver check comes first in the native, and its
    // message is the one expected.
    EXPECT_EQ(RaisedMessage([&] { generator->PopulateAlways(nullptr, Settings(m_Dynamic)); },
                            "NullReferenceException"),
              "GetRef");
}

// The rebuild notice: every font's handlers first, then the font's own.
std::vector<std::string>& Notices()
{
    // A function-local static gives the captureless handlers one place to write to. It outlives a
    // test, so the test clears it itself.
    static std::vector<std::string> notices;
    return notices;
}

TEST(FontRebuildNotice, HandlersRunInOrderThenTheFontsOwnCallback)
{
    Font* font = Bound<Font>(5);
    Notices().clear();
    // With no handler and no own callback, the notice passes without effect or failure.
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_TRUE(Notices().empty());

    auto* handler = pravik::NewDelegate<Font::TextureRebuiltHandler>(
        [](Font* f) { Notices().push_back("handler " + std::to_string(f ? f->m_InstanceID : 0)); });
    Font::add_textureRebuilt(handler);
    // Adding the same delegate twice keeps two entries, so it runs twice per notice.
    Font::add_textureRebuilt(handler);
    font->m_RebuildCallback =
        pravik::NewDelegate<Font::FontRebuildCallback>([] { Notices().push_back("own"); });
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"handler 5", "handler 5", "own"}));

    Notices().clear();
    // Takes away one of the two entries, which leaves a single "handler" line in the notices that
    // follow.
    Font::remove_textureRebuilt(handler);
    EXPECT_EQ(RaisedClass([] { Font::InvokeTextureRebuilt_Internal(nullptr); }), "NullReferenceException");
    EXPECT_EQ(Notices(), (std::vector<std::string>{"handler 0"})) << "the event runs before the null check";

    Notices().clear();
    // Added after the working handler, so that one still runs and writes its line before this one
    // raises and ends the notice.
    auto* failing = pravik::NewDelegate<Font::TextureRebuiltHandler>(
        [](Font*) { pravik::ThrowInvalidOperation("rebuild failed"); });
    Font::add_textureRebuilt(failing);
    EXPECT_EQ(RaisedClass([&] { Font::InvokeTextureRebuilt_Internal(font); }), "InvalidOperationException");
    EXPECT_EQ(Notices(), (std::vector<std::string>{"handler 5"})) << "the font's own callback is not reached";
    // The event is static and would carry these handlers into other tests. Once the last entry is
    // removed the field is null again, not an empty delegate.
    Font::remove_textureRebuilt(failing);
    Font::remove_textureRebuilt(handler);
    EXPECT_EQ(Font::textureRebuilt, nullptr);
}

} // namespace
} // namespace TextGeneratorTests
