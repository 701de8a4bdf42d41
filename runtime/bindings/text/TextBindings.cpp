/*
 * Connects the managed Font and TextGenerator classes to the native font and text generator. A
 * font is reached through the object's cached native pointer, a generator through a pointer kept
 * in the managed object's first field. Init fills that field and Dispose_cpp empties it, so the
 * other generator calls must come between the two. Populate lays the text out, and the count and
 * list natives then read its results, copying vertices, characters and lines straight into the
 * memory of managed lists. Registration with the binding registry happens once, through the
 * start-up descriptor.
 */
#include "runtime/bindings/text/TextBindings.h"

#include <cstring>
#include <iterator>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingBindingTable.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/Font.h"
#include "runtime/text/NativeTextGenerator.h"
#include "runtime/text/TextScriptingCache.h"

using TextRenderingPrivate::Font;

namespace
{
// Managed layouts: an object's fields start at byte 16; a list holds its item
// array at 16, its size at 24 and its version at 28.
constexpr size_t kFirstField = 16;
constexpr size_t kListItems = 16, kListSize = 24, kListVersion = 28;

// Turns a missing native font into a managed exception, so the font natives can use the reference
// without a test.
Font& SelfFont(ScriptingObjectPtr self)
{
    Font* font = static_cast<Font*>(ScriptingObjectGetCachedPtr(self));
    if (font == nullptr)
        ScriptingRaiseNullExceptionObject(self);
    return *font;
}

// Returns the field itself by reference, so Init and Dispose_cpp can assign through it. There is
// no null test: callers check self first.
NativeTextGenerator*& HandleSlot(ScriptingObjectPtr self)
{
    return *reinterpret_cast<NativeTextGenerator**>(reinterpret_cast<char*>(self) + kFirstField);
}

// A null object and a generator that was disposed or never initialised end in the same exception,
// because GetNativeTextGenerator gives null for each.
NativeTextGenerator& SelfGenerator(ScriptingObjectPtr self)
{
    NativeTextGenerator* generator = GetNativeTextGenerator(self);
    if (generator == nullptr)
        ScriptingRaiseNullException("GetRef");
    return *generator;
}

// Copies count records of size bytes into a managed list, replacing its item
// array by one of exactly count elements when the present one is shorter.
void CopyIntoList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const void* records,
                  uint32_t count, int32_t size)
{
    char* bytes = reinterpret_cast<char*>(list);
    ScriptingArrayPtr items = nullptr;
    std::memcpy(&items, bytes + kListItems, sizeof(items));
    // The array grows but never shrinks. Six records into an array of four make a new array of
    // six; two records afterwards reuse it with the list size set to 2, and the four elements past
    // the end keep their old contents.
    if (ScriptingArrayLength(items) < count)
    {
        // The records are copied as raw bytes, so a new array's elements must have exactly the
        // native size. On a mismatch the error is logged and the list keeps its old array, size
        // and version.
        if (elementClass == nullptr || ScriptingClassArrayElementSize(elementClass) != size)
        {
            ErrorString(
                "The managed element type of the results list does not match the native record layout.");
            return;
        }
        items = ScriptingNewArray(elementClass, size, count);
        std::memcpy(bytes + kListItems, &items, sizeof(items));
    }
    // With no records there may be no element 0 to point at, so the copy is skipped. The size and
    // version below are still updated, which empties the list.
    if (count != 0)
        std::memcpy(ScriptingArrayElementPtr(items, 0, size), records, size_t(count) * size_t(size));
    int32_t listSize = int32_t(count), version = 0;
    std::memcpy(bytes + kListSize, &listSize, sizeof(listSize));
    std::memcpy(&version, bytes + kListVersion, sizeof(version));
    // Managed lists compare this number while being enumerated, so raising it makes a running
    // enumeration notice that the contents changed.
    ++version;
    std::memcpy(bytes + kListVersion, &version, sizeof(version));
}

// The list is checked first, so a null list raises the argument exception even when the generator
// is gone too.
NativeTextGenerator& GeneratorForList(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    if (list == nullptr)
        ScriptingRaiseArgumentException("The results list cannot be null");
    return SelfGenerator(self);
}

// The functions named in these two tables are defined below, outside the unnamed namespace.
const ScriptingBindingEntry kFontBindings[] = {
    TAVRO_BINDING(Font, get_material),
    TAVRO_BINDING(Font, HasCharacter),
    TAVRO_BINDING(Font, get_dynamic),
    TAVRO_BINDING(Font, get_fontSize),
};

const ScriptingBindingEntry kTextGeneratorBindings[] = {
    TAVRO_BINDING(TextGenerator, Init),
    TAVRO_BINDING(TextGenerator, Dispose_cpp),
    TAVRO_BINDING(TextGenerator, INTERNAL_CALL_Populate_Internal_cpp),
    TAVRO_BINDING(TextGenerator, INTERNAL_get_rectExtents),
    TAVRO_BINDING(TextGenerator, get_vertexCount),
    TAVRO_BINDING(TextGenerator, GetVerticesInternal),
    TAVRO_BINDING(TextGenerator, get_characterCount),
    TAVRO_BINDING(TextGenerator, GetCharactersInternal),
    TAVRO_BINDING(TextGenerator, get_lineCount),
    TAVRO_BINDING(TextGenerator, GetLinesInternal),
};

ScriptingBindingTable GetFontBindings()
{
    return {kFontBindings, int(std::size(kFontBindings))};
}

ScriptingBindingTable GetTextGeneratorBindings()
{
    return {kTextGeneratorBindings, int(std::size(kTextGeneratorBindings))};
}

const ScriptingBindingTableGetter kBindingTables[] = {&GetFontBindings, &GetTextGeneratorBindings};
} // namespace

// The lookup that does not raise: null stands for a null object as well as for an empty slot.
NativeTextGenerator* GetNativeTextGenerator(ScriptingObjectPtr self)
{
    return self != nullptr ? HandleSlot(self) : nullptr;
}

// A font without a default material gives scripts null rather than an exception; a missing font
// still raises.
ScriptingObjectPtr Font_get_material(ScriptingObjectPtr self)
{
    Material* material = SelfFont(self).m_DefaultMaterial.Get();
    return material != nullptr ? ScriptingWrapperForObject(material) : nullptr;
}

int32_t Font_HasCharacter(ScriptingObjectPtr self, uint16_t character)
{
    return SelfFont(self).HasCharacter(character, 0, 0) ? 1 : 0;
}

int32_t Font_get_dynamic(ScriptingObjectPtr self)
{
    return SelfFont(self).IsDynamic() ? 1 : 0;
}

int32_t Font_get_fontSize(ScriptingObjectPtr self)
{
    return SelfFont(self).m_FontSize;
}

// The object is allocated under the same memory label that Dispose_cpp passes when deleting it, so
// the two must be changed together.
void TextGenerator_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ScriptingRaiseNullException("GetRef");
    HandleSlot(self) = TavroNew<NativeTextGenerator>(kMemDynamicArray);
}

// Accepts a null object quietly, unlike Init. Emptying the slot makes later calls raise in
// SelfGenerator instead of reaching freed memory.
void TextGenerator_Dispose_cpp(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    NativeTextGenerator*& slot = HandleSlot(self);
    TavroDelete(slot, kMemDynamicArray);
    slot = nullptr;
}

// Packs the flat argument list into one settings object for the generator. Flags arrive as 32-bit
// integers and any nonzero value counts as true; the remaining numbers are passed on without range
// checks.
int32_t TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
    ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font, const ColorRGBAf* color,
    int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style, int32_t richText,
    int32_t resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
    int32_t verticalOverflow, int32_t horizontalOverflow, int32_t updateBounds, int32_t anchor,
    float extentsX, float extentsY, float pivotX, float pivotY, int32_t generateOutOfBounds,
    int32_t alignByGeometry)
{
    NativeTextGenerator& generator = SelfGenerator(self);
    TextGenerationSettings settings;
    settings.font = static_cast<Font*>(ScriptingObjectGetCachedPtr(font));
    // Without a colour the text is opaque white.
    settings.color = color != nullptr ? ColorRGBA(*color) : ColorRGBA(255, 255, 255, 255);
    settings.fontSize = fontSize;
    settings.scaleFactor = scaleFactor;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = style;
    settings.richText = richText != 0;
    settings.resizeTextForBestFit = resizeTextForBestFit != 0;
    settings.resizeTextMinSize = resizeTextMinSize;
    settings.resizeTextMaxSize = resizeTextMaxSize;
    settings.verticalOverflow = verticalOverflow;
    settings.horizontalOverflow = horizontalOverflow;
    settings.updateBounds = updateBounds != 0;
    settings.textAnchor = anchor;
    settings.generationExtents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.generateOutOfBounds = generateOutOfBounds != 0;
    settings.alignByGeometry = alignByGeometry != 0;
    generator.Populate(ScriptingStringToUTF8(&text), settings);
    // The receiver is looked up again instead of reusing the reference, so a generator disposed
    // during Populate raises here rather than being read after it was freed.
    return SelfGenerator(self).IsPopulated() ? 1 : 0;
}

// The generator supplies only a size, so the rectangle starts at the origin: extents of (120, 40)
// give (0, 0, 120, 40).
void TextGenerator_INTERNAL_get_rectExtents(ScriptingObjectPtr self, Rectf* out)
{
    NativeTextGenerator& generator = SelfGenerator(self);
    *out = Rectf(0.0f, 0.0f, generator.GetExtents().x, generator.GetExtents().y);
}

// An unpopulated generator reports 0 instead of whatever count it holds.
int32_t TextGenerator_get_vertexCount(ScriptingObjectPtr self)
{
    NativeTextGenerator& generator = SelfGenerator(self);
    return generator.IsPopulated() ? generator.GetVertexCount() : 0;
}

void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    // The reference points into the generator's own storage, so the records are copied within this
    // call. GeneratorForList has checked both objects before the array is read.
    const dynamic_array<UIVertex>& vertices = GeneratorForList(self, list).GetVertices();
    // The cached class matters only when the list's array is too short; it then has to match the
    // size of UIVertex.
    CopyIntoList(list, GetTextScriptingCache().uiVertex, vertices.data(), uint32_t(vertices.size()),
                 int32_t(sizeof(UIVertex)));
}

// The count comes from the character records, not from the length of the text passed to Populate.
int32_t TextGenerator_get_characterCount(ScriptingObjectPtr self)
{
    NativeTextGenerator& generator = SelfGenerator(self);
    return generator.IsPopulated() ? int32_t(generator.GetCharacters().size()) : 0;
}

// Replaces the list's contents rather than appending, as do the vertex and line versions.
void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    const dynamic_array<UICharInfo>& characters = GeneratorForList(self, list).GetCharacters();
    CopyIntoList(list, GetTextScriptingCache().uiCharInfo, characters.data(), uint32_t(characters.size()),
                 int32_t(sizeof(UICharInfo)));
}

int32_t TextGenerator_get_lineCount(ScriptingObjectPtr self)
{
    NativeTextGenerator& generator = SelfGenerator(self);
    return generator.IsPopulated() ? int32_t(generator.GetLines().size()) : 0;
}

// Follows the same path as the vertices, with the class and record size of a line. The two must be
// changed as a pair, since the size sets the stride of the copy.
void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    const dynamic_array<UILineInfo>& lines = GeneratorForList(self, list).GetLines();
    CopyIntoList(list, GetTextScriptingCache().uiLineInfo, lines.data(), uint32_t(lines.size()),
                 int32_t(sizeof(UILineInfo)));
}

// Later calls return at the flag, so the font and generator tables are handed over once per
// process.
void AddTextBindingTables()
{
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    AddScriptingBindingTables(kBindingTables, static_cast<int>(std::size(kBindingTables)));
}

// Only passes the function's address along; the tables are added when start-up calls it.
EngineLibraryStartUp TextBindingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kTextBindings, nullptr, &AddTextBindingTables};
}
