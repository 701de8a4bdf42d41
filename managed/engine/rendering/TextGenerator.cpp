/*
 * Lays out text through a native generator and skips the work when a request repeats the last one.
 * Populate compares the string and settings with the stored ones; on a difference PopulateAlways
 * stores the new request, marks the vertex, character and line lists stale and sends a corrected
 * copy of the settings to the engine. The list getters fetch on the first read after that and
 * reuse the list until the next generation. Preferred sizes are measured through Populate as well,
 * so they replace the stored request. The constructor sets up the native side, and Dispose or the
 * finalizer releases it.
 */
#include "managed/engine/rendering/TextGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/math/Mathf.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Gc.h"

namespace TavroEngine
{

namespace
{
using System::String;

Binding<void(TextGenerator*)> s_GeneratorInit("TavroEngine.TextGenerator::Init()");
Binding<void(TextGenerator*)> s_GeneratorDispose("TavroEngine.TextGenerator::Dispose_cpp()");
// The long argument list is matched by position. Several neighbours share a type, so swapping two
// of them still compiles: scale factor comes before line spacing, and vertical overflow before
// horizontal. The text gives the overflow modes as Int32, the enum's underlying type.
Binding<bool(TextGenerator*, String*, Font*, Color&, int32_t, float, float, FontStyle, bool, bool, int32_t,
             int32_t, TextOverflow, TextOverflow, bool, TextAnchor, float, float, float, float, bool, bool)>
    s_GeneratorPopulate(
        "TavroEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(TavroEngine.TextGenerator,"
        "System.String,TavroEngine.Font,TavroEngine.Color&,System.Int32,System.Single,System.Single,"
        "TavroEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,"
        "System.Int32,System.Boolean,TavroEngine.TextAnchor,System.Single,System.Single,System."
        "Single,System.Single,System.Boolean,System.Boolean)");
Binding<void(TextGenerator*, Rect&)>
    s_GeneratorRectExtents("TavroEngine.TextGenerator::INTERNAL_get_rectExtents(TavroEngine.Rect&)");
Binding<int32_t(TextGenerator*)> s_GeneratorVertexCount("TavroEngine.TextGenerator::get_vertexCount()");
Binding<int32_t(TextGenerator*)> s_GeneratorCharacterCount("TavroEngine.TextGenerator::get_characterCount()");
Binding<int32_t(TextGenerator*)> s_GeneratorLineCount("TavroEngine.TextGenerator::get_lineCount()");
// The list parameter is a plain object in the text, so the binding doesn't check the element type;
// each caller below must pass the list that belongs to the call.
Binding<void(TextGenerator*, pravik::Object*)>
    s_GeneratorVertices("TavroEngine.TextGenerator::GetVerticesInternal(System.Object)");
Binding<void(TextGenerator*, pravik::Object*)>
    s_GeneratorCharacters("TavroEngine.TextGenerator::GetCharactersInternal(System.Object)");
Binding<void(TextGenerator*, pravik::Object*)>
    s_GeneratorLines("TavroEngine.TextGenerator::GetLinesInternal(System.Object)");

const pravik::EnumValue kTextOverflowNames[] = {{"Contain", 0}, {"Overflow", 1}};

pravik::FieldInfo kSettingsFields[] = {
    PRAVIK_FIELD(TextGenerationSettings, font, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, color, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, fontSize, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, lineSpacing, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, richText, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, scaleFactor, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, fontStyle, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, textAnchor, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, layoutFlagB, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, resizeTextForBestFit, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, resizeTextMinSize, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, resizeTextMaxSize, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, updateBounds, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, verticalOverflow, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, horizontalOverflow, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, generationExtents, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, pivot, pravik::kFieldPublic),
    PRAVIK_FIELD(TextGenerationSettings, layoutFlagA, pravik::kFieldPublic),
};

constexpr uint16_t kGeneratorAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
pravik::FieldInfo kGeneratorFields[] = {
    PRAVIK_FIELD(TextGenerator, m_Ptr, pravik::kFieldAssembly),
    PRAVIK_FIELD(TextGenerator, m_LastString, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextGenerator, m_LastSettings, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextGenerator, m_LastSettingsFinite, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextGenerator, m_HasGenerated, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextGenerator, m_LastValid, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextGenerator, m_Verts, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextGenerator, m_Characters, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextGenerator, m_Lines, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextGenerator, m_CachedVerts, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextGenerator, m_CachedCharacters, pravik::kFieldPrivate),
    PRAVIK_FIELD(TextGenerator, m_CachedLines, pravik::kFieldPrivate),
};
// The two constructors share the name ".ctor" and are told apart by the casts. PopulateAlways and
// ValidatedSettings are registered as private, so the cached Populate is the public way in.
pravik::MethodInfo kGeneratorMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (TextGenerator::*)()>(&TextGenerator::Ctor),
                     pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (TextGenerator::*)(int32_t)>(&TextGenerator::Ctor),
                     pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(TextGenerator, Dispose, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(TextGenerator, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(TextGenerator, Invalidate, pravik::kMethodPublic),
    PRAVIK_METHOD(TextGenerator, Populate, pravik::kMethodPublic),
    PRAVIK_METHOD(TextGenerator, PopulateAlways, pravik::kMethodPrivate),
    PRAVIK_METHOD(TextGenerator, ValidatedSettings, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(TextGenerator, GetPreferredWidth, pravik::kMethodPublic),
    PRAVIK_METHOD(TextGenerator, GetPreferredHeight, pravik::kMethodPublic),
    PRAVIK_METHOD(TextGenerator, get_verts, kGeneratorAccessor),
    PRAVIK_METHOD(TextGenerator, get_characters, kGeneratorAccessor),
    PRAVIK_METHOD(TextGenerator, get_lines, kGeneratorAccessor),
    PRAVIK_METHOD(TextGenerator, get_rectExtents, kGeneratorAccessor),
    PRAVIK_METHOD(TextGenerator, get_vertexCount, kGeneratorAccessor),
    PRAVIK_METHOD(TextGenerator, get_characterCount, kGeneratorAccessor),
    PRAVIK_METHOD(TextGenerator, get_characterCountVisible, kGeneratorAccessor),
    PRAVIK_METHOD(TextGenerator, get_lineCount, kGeneratorAccessor),
};
const pravik::ClassGetter kGeneratorInterfaces[] = {&pravik::ClassOf<System::IDisposable>};

// Mathf.NearlyEqual, answered without the call for the usual case of two
// equal finite values (for which it is always true).
inline bool Near(float a, float b)
{
    // An infinity or a NaN fails the first test and is left to Mathf::NearlyEqual, so the shortcut
    // can't change the answer for them.
    return (a == b && std::isfinite(a)) || Mathf::NearlyEqual(a, b);
}

bool NearlyEqualColors(Color a, Color b)
{
    // Alpha counts like the other channels, so a fade changes the settings and leads to a new
    // generation.
    return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b) && Near(a.a, b.a);
}

bool NearlyEqualVectors(Vector2 a, Vector2 b)
{
    return Near(a.x, b.x) && Near(a.y, b.y);
}

bool SameString(String* a, String* b)
{
    // Covers the same object and also two nulls, which count as equal.
    if (a == b)
        return true;
    // After the pointer test at most one side is null, so null differs from any string, even one
    // of length 0. Comparing lengths first also keeps the character compare below within both
    // strings.
    if (a == nullptr || b == nullptr || a->m_Length != b->m_Length)
        return false;
    return std::equal(a->Chars(), a->Chars() + a->m_Length, b->Chars());
}
} // namespace

PRAVIK_DEFINE_ENUM(TextOverflow, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "TextOverflow",
                                  .enumBase = &pravik::ClassOf<int32_t>,
                                  .enumValues = kTextOverflowNames});
PRAVIK_DEFINE_VALUE_TYPE(TextGenerationSettings,
                         {.image = kEngineImage,
                          .nameSpace = "TavroEngine",
                          .name = "TextGenerationSettings",
                          .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSequentialLayout,
                          .fields = kSettingsFields});
// The finalizer is requested because the object owns native state that has to be released even if
// Dispose is never called.
PRAVIK_DEFINE_CLASS(TextGenerator, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "TextGenerator",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .interfaces = kGeneratorInterfaces,
                                    .fields = kGeneratorFields,
                                    .methods = kGeneratorMethods,
                                    .needsFinalizer = true});

namespace
{
// The settings reach Populate as a copy their caller has just stored, in
// 16-byte pieces; libc's memcmp reads them back 32 bytes at a time, which
// cannot be forwarded from those stores and stalls on every request. Reading
// 8 bytes at a time stays inside each stored piece.
bool SameBytes(const TextGenerationSettings& a, const TextGenerationSettings& b)
{
    // The loop advances 8 bytes at a time, so a size that isn't a multiple of 8 would make its
    // last read run past the end of both structures.
    static_assert(sizeof(TextGenerationSettings) % sizeof(uint64_t) == 0);
    const auto* left = reinterpret_cast<const unsigned char*>(&a);
    const auto* right = reinterpret_cast<const unsigned char*>(&b);
    uint64_t difference = 0;
    for (size_t offset = 0; offset < sizeof(TextGenerationSettings); offset += sizeof(uint64_t))
    {
        uint64_t x;
        uint64_t y;
        // Copying through memcpy reads the bytes without breaking the language's aliasing rules or
        // assuming more alignment than the type has.
        std::memcpy(&x, left + offset, sizeof x);
        std::memcpy(&y, right + offset, sizeof y);
        // Differences are gathered with OR and tested once at the end, so the loop has no branch
        // that depends on the data. Padding is compared too; a mismatch there only sends the
        // caller to the compare by fields.
        difference |= x ^ y;
    }
    return difference == 0;
}

// Every float the compare below looks at is finite: a bytewise copy of such
// settings then compares equal field by field (an infinity is not nearly
// equal to itself, so those take the long way).
bool ComparedFloatsFinite(const TextGenerationSettings& s)
{
    // This list has to cover the floats that Equals compares. If one were missing, two identical
    // infinities in it would pass by their bytes although the field compare rejects them.
    return std::isfinite(s.color.r) && std::isfinite(s.color.g) && std::isfinite(s.color.b) &&
           std::isfinite(s.color.a) && std::isfinite(s.lineSpacing) && std::isfinite(s.scaleFactor) &&
           std::isfinite(s.generationExtents.x) && std::isfinite(s.generationExtents.y) &&
           std::isfinite(s.pivot.x) && std::isfinite(s.pivot.y);
}
} // namespace

bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    // A caller repeating its request passes the same bytes; answering that
    // first keeps the cached Populate close to a plain compare.
    if (SameBytes(*this, other) && ComparedFloatsFinite(*this))
        return true;
    // Reached when the bytes differ or a float isn't finite. Different bytes can still be equal
    // here: 0.0 and -0.0 differ in their sign bit, yet Near accepts them. The font comes last, so
    // its operator is called only when the cheaper tests before it have passed.
    return NearlyEqualColors(color, other.color) && fontSize == other.fontSize &&
           Near(scaleFactor, other.scaleFactor) && resizeTextMinSize == other.resizeTextMinSize &&
           resizeTextMaxSize == other.resizeTextMaxSize && Near(lineSpacing, other.lineSpacing) &&
           fontStyle == other.fontStyle && richText == other.richText && textAnchor == other.textAnchor &&
           layoutFlagB == other.layoutFlagB && resizeTextForBestFit == other.resizeTextForBestFit &&
           updateBounds == other.updateBounds && horizontalOverflow == other.horizontalOverflow &&
           verticalOverflow == other.verticalOverflow &&
           NearlyEqualVectors(generationExtents, other.generationExtents) &&
           NearlyEqualVectors(pivot, other.pivot) && Object::op_Equality(font, other.font);
}

// Null or a boxed value of another type gives false; the class has to be checked before unboxing,
// which reads the object as these settings.
bool TextGenerationSettings::Equals(pravik::Object* other)
{
    if (other == nullptr || other->GetClass() != pravik::ClassOf<TextGenerationSettings>())
        return false;
    return Equals(pravik::Unbox<TextGenerationSettings>(other));
}

void TextGenerator::Ctor(int32_t initialCapacity)
{
    pravik::Object::Ctor();
    // Room for four vertices per character and one character more than asked for: a capacity of 50
    // gives 204 vertices and 51 characters. The lists are made once and handed out by the getters,
    // so callers keep seeing the same objects.
    m_Verts = pravik::New<VertexList>((initialCapacity + 1) * 4);
    m_Characters = pravik::New<CharacterList>(initialCapacity + 1);
    m_Lines = pravik::New<LineList>(20);
    s_GeneratorInit(this);
}

// Finalization is switched off after the native release so that the collector doesn't release the
// same state a second time.
void TextGenerator::Dispose()
{
    s_GeneratorDispose(this);
    pravik::gc::SuppressFinalize(this);
}

void TextGenerator::Finalize()
{
    // The base finalizer is the finally part, so it runs even when the native release raises.
    pravik::TryFinally([this] { s_GeneratorDispose(this); }, [this] { pravik::Object::Finalize(); });
}

bool TextGenerator::Populate(String* str, TextGenerationSettings settings)
{
    // The first request always generates, as there is no stored result to return. The string is
    // tested before the settings because its compare usually ends at the pointer or the length.
    if (!m_HasGenerated || !SameString(str, m_LastString))
        return PopulateAlways(str, settings);
    // Finiteness of the stored floats is known from when they were stored,
    // so a repeated request costs one compare of the bytes.
    bool sameBytes = SameBytes(settings, m_LastSettings);
    // Identical bytes settle it only if the stored floats are finite; otherwise Equals decides. A
    // hit returns the stored validity and leaves the fetched lists as they are.
    if ((sameBytes && m_LastSettingsFinite) || settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(str, settings);
}

bool TextGenerator::PopulateAlways(String* str, TextGenerationSettings settings)
{
    m_LastString = str;
    m_HasGenerated = true;
    // Clearing the three flags makes each list getter fetch again; without this they would go on
    // returning the previous text's geometry.
    m_CachedVerts = false;
    m_CachedCharacters = false;
    m_CachedLines = false;
    // The settings are stored as the caller passed them, before validation. With a non-dynamic
    // font and size 24, the engine gets size 0, but the next request again brings 24 and matches.
    // Storing the corrected copy would miss every time and log the warnings again.
    m_LastSettings = settings;
    m_LastSettingsFinite = ComparedFloatsFinite(settings);
    TextGenerationSettings s = ValidatedSettings(settings);
    m_LastValid = Populate_Internal(str, s);
    return m_LastValid;
}

bool TextGenerator::Populate_Internal(String* str, const TextGenerationSettings& s)
{
    // The binding takes the color by non-const reference and the settings are const here, so a
    // local copy is needed.
    Color color = s.color;
    return s_GeneratorPopulate(this, str, s.font, color, s.fontSize, s.scaleFactor, s.lineSpacing,
                               s.fontStyle, s.richText, s.resizeTextForBestFit, s.resizeTextMinSize,
                               s.resizeTextMaxSize, s.verticalOverflow, s.horizontalOverflow, s.updateBounds,
                               s.textAnchor, s.generationExtents.x, s.generationExtents.y, s.pivot.x,
                               s.pivot.y, s.layoutFlagA, s.layoutFlagB);
}

// Reduces the settings to what a non-dynamic font can use, working on its own copy. Size 24 in
// bold with best fit becomes size 0, Normal, without best fit, with one warning for size and style
// and another for best fit.
TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings)
{
    // The null test must come first, since the second half calls a method on the font. A missing
    // font isn't returned early and gets the same corrections as a non-dynamic one.
    if (TavroEngine::Object::op_Inequality(settings.font, nullptr) && settings.font->get_dynamic())
        return settings;
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        Debug::LogWarning(String::New(kSizeAndStyleWarning));
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    if (settings.resizeTextForBestFit)
    {
        Debug::LogWarning(String::New(kBestFitWarning));
        settings.resizeTextForBestFit = false;
    }
    return settings;
}

// Lets the text overflow both ways so that the extents aren't limited by the box. Repeating the
// same query hits the cache, but a following Populate with the caller's own settings generates
// again if they differ from these.
float TextGenerator::GetPreferredWidth(String* str, TextGenerationSettings settings)
{
    settings.horizontalOverflow = TextOverflow::Overflow;
    settings.verticalOverflow = TextOverflow::Overflow;
    settings.updateBounds = true;
    // The validity result is ignored; the width is read from the extents either way, and it isn't
    // divided by the scale factor.
    Populate(str, settings);
    return get_rectExtents().width;
}

// Leaves the horizontal mode as the caller set it, because the height depends on how the text is
// held to the width; only the vertical limit is lifted.
float TextGenerator::GetPreferredHeight(String* str, TextGenerationSettings settings)
{
    settings.verticalOverflow = TextOverflow::Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().height;
}

TextGenerator::VertexList* TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVertices(m_Verts);
        // Set after the fetch, so if the fetch raises, the next read tries again. The character
        // and line getters keep the same order.
        m_CachedVerts = true;
    }
    return m_Verts;
}

TextGenerator::CharacterList* TextGenerator::get_characters()
{
    if (!m_CachedCharacters)
    {
        GetCharacters(m_Characters);
        m_CachedCharacters = true;
    }
    return m_Characters;
}

TextGenerator::LineList* TextGenerator::get_lines()
{
    if (!m_CachedLines)
    {
        GetLines(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}

void TextGenerator::GetVertices(VertexList* vertices)
{
    s_GeneratorVertices(this, vertices);
}

void TextGenerator::GetCharacters(CharacterList* characters)
{
    s_GeneratorCharacters(this, characters);
}

void TextGenerator::GetLines(LineList* lines)
{
    s_GeneratorLines(this, lines);
}

Rect TextGenerator::get_rectExtents()
{
    // The engine writes the rectangle into this zeroed local. It describes the last generation,
    // which is why the preferred-size methods call Populate before reading it.
    Rect value{};
    s_GeneratorRectExtents(this, value);
    return value;
}

int32_t TextGenerator::get_vertexCount()
{
    return s_GeneratorVertexCount(this);
}

int32_t TextGenerator::get_characterCount()
{
    return s_GeneratorCharacterCount(this);
}

int32_t TextGenerator::get_lineCount()
{
    return s_GeneratorLineCount(this);
}

int32_t TextGenerator::get_characterCountVisible()
{
    // Must come before the length is read below, as the stored string is null until a request sets
    // it and can be null afterwards.
    if (String::IsNullOrEmpty(m_LastString))
        return 0;
    // Takes four vertices per character and leaves out one final group of four: 24 vertices give
    // (24 - 4) / 4 = 5. With no vertices the quotient is -1 and is raised to 0, and the result
    // never exceeds the string's length, so 40 vertices for a string of 5 give 5 and not 9.
    return std::min(m_LastString->m_Length, std::max(0, (get_vertexCount() - 4) / 4));
}

} // namespace TavroEngine
