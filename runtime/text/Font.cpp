/*
 * Loads and stores a font's glyph records and answers lookup and measuring queries from two tables
 * built out of them. Transfer moves the fields and turns old grid fonts into records; OnLoaded
 * then scales those, rebuilds the tables and, for a dynamic font, loads the font data and resets
 * the atlas. Plain glyphs (index below kCodeTableSize, size and style 0) sit in m_CodeTable, the
 * others in m_SizedGlyphs, sorted by index, size and style. Both hold copies of the records, so a
 * change to m_CharacterRects shows only after a rebuild.
 */
#include "runtime/text/Font.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/text/TextRenderingModule.h"
#include "runtime/text/TextScriptingCache.h"

using TextRenderingPrivate::Font;

IMPLEMENT_OBJECT_CLASS(Font, &FontEngine::InitializeFreeType, nullptr, &FontEngine::CleanupFreeType)
IMPLEMENT_OBJECT_SERIALIZE(Font)

namespace
{
// Rectangles of glyph records are stored as version-2 "Rectf".
struct CharacterRectField
{
    // A reference, so that reading fills the record's own rectangle.
    Rectf& rect;
    static const char* GetTypeString() { return "Rectf"; }
    static constexpr uint64_t kMinimumStreamSize = 16;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        rect.Transfer(transfer);
    }
};

// The legacy grid fonts' per-character advances.
using GridKerning = std::vector<std::pair<int32_t, float>>;

// Cells of a grid font a file may ask for; more is corrupt data.
constexpr int64_t kMaxGridCells = 1 << 16;

// The sort order of m_SizedGlyphs. Every search and the insert in StoreCharacterInfo must agree on
// it, or the binary search misses records that are there.
bool KeyLess(const CharacterInfo& a, uint32_t index, int32_t size, int32_t style)
{
    if (a.index != index)
        return a.index < index;
    if (a.size != size)
        return a.size < size;
    return a.style < style;
}

// 2147483520 is the largest float below 2^31, so whatever passes the test fits the cast. NaN fails
// the comparison and gives 0 as well.
int32_t FontSizeFromStored(float stored)
{
    // Truncated towards zero; a value an int cannot hold is no size.
    return std::fabs(stored) < 2147483520.0f ? int32_t(stored) : 0;
}
} // namespace

int32_t CurrentTextFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

template <class TransferFunction> void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    CharacterRectField uvField{uv};
    transfer.Transfer(uvField, "uv");
    CharacterRectField vertField{vert};
    transfer.Transfer(vertField, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    // Records from before the advance was its own value advanced by their width.
    if constexpr (TransferFunction::IsReading())
        if (!transfer.FieldVersionIsCurrent())
            advance = vert.width;
}

// The binary search needs the entries in ascending order of their character pair. Null means that
// the pair has no entry.
const float* KerningValues::Find(uint16_t first, uint16_t second) const
{
    auto key = std::make_pair(first, second);
    auto found = std::lower_bound(begin(), end(), key,
                                  [](const KerningEntry& entry, const std::pair<uint16_t, uint16_t>& pair)
                                  { return entry.first < pair; });
    return found != end() && found->first == key ? &found->second : nullptr;
}

Font::Font(MemLabelId label, ObjectCreationMode mode)
    : TextRendering::Font(label, mode), m_CharacterRects(kMemFont), m_FontData(label),
      m_FallbackFonts(kMemFont), m_CodeTable(kMemFont), m_SizedGlyphs(kMemFont), m_PlacedRects(kMemFont)
{
    // The table has its full size from the start, since lookups check an index against
    // kCodeTableSize and not against the array.
    m_CodeTable.resize_initialized(kCodeTableSize, CharacterInfo(), false);
    m_FreeCorners.insert({0, 0});
    // The cursor is an iterator into the set, so the first corner has to be inserted before it is
    // taken.
    m_CornerCursor = m_FreeCorners.begin();
    m_FaceMap = TavroNew<FontFaceMap>(kMemFont);
}

Font::~Font()
{
    TavroDelete(m_FaceMap, kMemFont);
    m_FaceMap = nullptr;
}

void Font::Reset()
{
    Super::Reset();
    m_Tracking = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

// One body serves reading and writing, and the blocks under kReading upgrade older data. The order
// of fields matters beyond the layout: m_ConvertCase decides whether the glyph records are kept,
// and m_AsciiStartOffset is needed to match the grid kerning to its cells.
template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    constexpr bool kReading = TransferFunction::IsReading();
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    TRANSFER(m_AsciiStartOffset);
    TRANSFER(m_Tracking);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_CharacterSpacing);
    TRANSFER(m_CharacterPadding);
    TRANSFER(m_ConvertCase);
    TRANSFER(m_DefaultMaterial);
    // Dynamic fonts rasterise their glyphs again: their records are not kept.
    if (m_ConvertCase == kDynamicFont)
    {
        // The field is still transferred, as an empty array when writing, so that the layout is
        // the same for both kinds of font. When reading, the stored records land in the temporary
        // and go away with it.
        dynamic_array<CharacterInfo> dropped(kMemTempAlloc);
        transfer.Transfer(dropped, "m_CharacterRects");
        if constexpr (kReading)
            m_CharacterRects.clear();
    }
    else
        TRANSFER(m_CharacterRects);
    TRANSFER_WITH_FLAGS(m_Texture, 1);
    TRANSFER_WITH_FLAGS(m_KerningValues, 1);
    // Version 1 holds the line spacing less one: a stored 0.1 becomes 1.1.
    if constexpr (kReading)
        if (transfer.FieldVersionEquals(1))
            m_LineSpacing += 1.0f;
    TRANSFER_WITH_FLAGS(m_PixelScale, 1);
    transfer.Align();

    if constexpr (kReading)
    {
        if (transfer.FieldVersionAtMost(3))
        {
            bool gridFont = false;
            transfer.Transfer(gridFont, "m_GridFont");
            if (gridFont)
            {
                int32_t countX = 0, countY = 0;
                transfer.Transfer(countX, "m_FontCountX");
                transfer.Transfer(countY, "m_FontCountY");
                // A negative scale marks a grid font for OnLoaded, which needs the column count
                // together with the texture's width to work out the real scale.
                m_PixelScale = -float(countX);
                GridKerning kerning;
                transfer.Transfer(kerning, "m_PerCharacterKerning");
                // Multiplied in 64 bits, so that two large counts cannot overflow before the limit
                // is checked.
                int64_t cells = int64_t(countX) * int64_t(countY);
                if (countX > 0 && countY > 0 && cells <= kMaxGridCells)
                {
                    float cx = float(countX), cy = float(countY);
                    for (int32_t i = 0; i < int32_t(cells); ++i)
                    {
                        int32_t column = i % countX, row = i / countX;
                        CharacterInfo info;
                        info.index = uint32_t(i);
                        // Row 0 is the top of the texture while v counts from the bottom. In a 16
                        // by 16 grid, cell 17 is column 1, row 1: u is 0.0625, v is 1 - 0.0625 -
                        // 0.0625 = 0.875, and both sides are 0.0625.
                        info.uv = Rectf(float(column) / cx, 1.0f - float(row) / cy - 1.0f / cy, 1.0f / cx,
                                        1.0f / cy);
                        // Measured in cells for now; OnLoaded converts it once the texture can be
                        // asked for its width.
                        info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
                        info.advance = 1.0f;
                        // Searched from the back, so the last entry wins if a character is listed
                        // twice. Entries are keyed by character code: with a start offset of 32,
                        // the entry for 65 sets the advance of cell 33.
                        for (auto entry = kerning.rbegin(); entry != kerning.rend(); ++entry)
                            if (entry->first - m_AsciiStartOffset == i)
                            {
                                info.advance = entry->second;
                                break;
                            }
                        m_CharacterRects.push_back(info);
                    }
                }
                else if (cells > kMaxGridCells)
                    ErrorStringObject("Font grid is larger than a font can hold.", GetInstanceID());
            }
        }
    }

    transfer.Transfer(m_FontData, "m_FontData", 1);
    transfer.Align();
    if constexpr (kReading)
    {
        // Oversized data is released and the remaining fields are still read, so the font loads
        // without it.
        if (m_FontData.size() > kMaxFontDataSize)
        {
            ErrorStringObject("Font data is larger than a font can hold.", GetInstanceID());
            m_FontData.clear_dealloc();
        }
    }
    // The size is an int in memory but a float in the data, hence the local copy. When reading,
    // m_FontSize changes only if the field was really there.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    if constexpr (kReading)
        if (transfer.DidReadLastField())
            m_FontSize = FontSizeFromStored(fontSize);
    TRANSFER_WITH_FLAGS(m_Ascent, 1);
    TRANSFER_WITH_FLAGS(m_DefaultStyle, 1);
    TRANSFER_WITH_FLAGS(m_FontNames, 1);
    TRANSFER_WITH_FLAGS(m_FallbackFonts, 1);
    transfer.Align();
    TRANSFER(m_FontRenderingMode);
}
INSTANTIATE_OBJECT_TRANSFER(Font)

void Font::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // Legacy grid fonts measured their glyphs in cells.
    if (m_PixelScale < 0.0f)
    {
        // p is cells per pixel: 16 columns on a texture 256 wide give 0.0625, so a glyph becomes
        // 16 wide and -16 high, an advance of 1 becomes 16 and a line spacing of 1.1 becomes 17.6.
        // Without a texture of known width p stays 1 and the values remain in cells.
        float p = 1.0f;
        if (Texture* texture = dynamic_object_cast<Texture>(InstanceIDToObject(GetTexture())))
            if (texture->GetDataWidth() > 0)
                p = -m_PixelScale / float(texture->GetDataWidth());
        // The stored scale is now positive, so a second call does not scale the records again.
        m_PixelScale = p;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / p, -1.0f / p);
            info.advance = info.advance / p;
        }
        m_LineSpacing /= p;
    }
    // Has to follow the scaling above, because the tables take copies of the records.
    RebuildCharacterTables();
    if (IsDynamic())
    {
        // Ensures that the list holds at least one name by the time LoadFontData runs.
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            m_FontNames.emplace_back("Arial");
        }
        FontEngine::LoadFontData(*this);
        ResetAtlas();
        // Scripts are told for mode 0 or when bit 0 is set, while the text users below are
        // refreshed when bit 0 is clear; mode 0 therefore does both.
        if (awakeMode == 0 || (awakeMode & 1) != 0)
            NotifyTextureRebuilt();
    }
    if ((awakeMode & 1) == 0)
        RefreshTextUsers();
}

// Modes 1 and 2 fold ASCII letters to upper or lower case before the offset is taken off: in mode
// 1 with offset 32, 'a' (97) becomes 65 and gives 33. A code below the offset gives a negative
// index, which callers cast to unsigned, so that it falls outside the code table.
int32_t Font::CharacterToIndex(uint32_t code) const
{
    if (m_ConvertCase == 1 || m_ConvertCase == 2)
    {
        // Only the low byte counts in these modes, and it is taken as signed: 0xE9 becomes -23.
        int32_t b = int8_t(uint8_t(code & 0xFF));
        if (m_ConvertCase == 1 && b >= 'a' && b <= 'z')
            b -= 32;
        else if (m_ConvertCase == 2 && b >= 'A' && b <= 'Z')
            b += 32;
        return b - m_AsciiStartOffset;
    }
    return int32_t(code) - m_AsciiStartOffset;
}

void Font::NormalizeRequest(int32_t& size, int32_t& style) const
{
    // Size 0 stands for the font's own size, so asking a size-16 font for 16 finds the plain
    // record instead of a separate sized one.
    if (size == m_FontSize)
        size = 0;
    if (size > kMaxFontSize)
        size = kMaxFontSize;
    // A font that is not dynamic cannot make new glyphs, so the request falls back to the plain
    // ones after the message.
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

// Expects a size and style that went through NormalizeRequest. For a plain index the result is
// never null, even if no glyph was stored in that slot; null comes only from the sorted list. The
// pointer leads into a table, so it must not be kept across a store or a rebuild.
const CharacterInfo* Font::FindRecord(uint32_t code, int32_t size, int32_t style) const
{
    uint32_t index = uint32_t(CharacterToIndex(code));
    if (index < uint32_t(kCodeTableSize) && size == 0 && style == 0)
        return &m_CodeTable[index];
    auto found = std::lower_bound(m_SizedGlyphs.begin(), m_SizedGlyphs.end(), index,
                                  [size, style](const CharacterInfo& info, uint32_t key)
                                  { return KeyLess(info, key, size, style); });
    if (found != m_SizedGlyphs.end() && found->index == index && found->size == size && found->style == style)
        return found;
    return nullptr;
}

bool Font::GetCharacterInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                            bool& flipped) const
{
    NormalizeRequest(size, style);
    const CharacterInfo* info = FindRecord(code, size, style);
    // The outputs are set on failure too, so a caller that ignores the result does not use old
    // values.
    if (info == nullptr)
    {
        vert = uv = Rectf();
        flipped = false;
        return false;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
    return true;
}

bool Font::IsCharacterInTexture(uint32_t code, int32_t size, int32_t style)
{
    NormalizeRequest(size, style);
    uint32_t index = uint32_t(CharacterToIndex(code));
    CharacterInfo* info = nullptr;
    // An advance of 0 marks an empty slot of the code table. Such a request goes on to the sorted
    // list, where StoreCharacterInfo puts no plain record, and so ends as not found.
    if (index < uint32_t(kCodeTableSize) && size == 0 && style == 0 && m_CodeTable[index].advance != 0.0f)
        info = &m_CodeTable[index];
    else
    {
        auto found = std::lower_bound(m_SizedGlyphs.begin(), m_SizedGlyphs.end(), index,
                                      [size, style](const CharacterInfo& record, uint32_t key)
                                      { return KeyLess(record, key, size, style); });
        if (found != m_SizedGlyphs.end() && found->index == index && found->size == size &&
            found->style == style)
            info = found;
    }
    if (info == nullptr)
        return false;
    // Asking counts as using: the glyph gets the current frame, which is why this method is not
    // const.
    info->lastUsedFrame = CurrentTextFrame();
    return true;
}

bool Font::HasCharacter(uint32_t code, int32_t size, int32_t style)
{
    // For a dynamic font only the code matters; size and style are not looked at.
    if (IsDynamic())
        return FontEngine::HasCharacterDynamic(*this, code);
    return IsCharacterInTexture(code, size, style);
}

float Font::GetCharacterAdvance(uint32_t code, int32_t size, int32_t style) const
{
    NormalizeRequest(size, style);
    const CharacterInfo* info = FindRecord(code, size, style);
    return info != nullptr ? info->advance * m_Tracking : 0.0f;
}

int32_t Font::GetCharacterIndexAtWidth(const uint16_t* text, int32_t length, int32_t size, int32_t style,
                                       float width)
{
    RequestCharacters(text, length, 0, 0, nullptr, 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < length; ++i)
    {
        float advance = GetCharacterAdvance(text[i], size, style);
        // A character without advance cannot be measured: what fits is what
        // came before it.
        if (advance == 0.0f)
            return i;
        sum += advance;
        // Text that fills the width exactly still fits. With advances of 10 and a width of 25 the
        // sums are 10, 20 and 30, so the result is 2.
        if (sum > width)
            return i;
    }
    return length;
}

// The font's own texture goes first, then the main texture of its default material; 0 means that
// there is neither.
int32_t Font::GetTexture() const
{
    if (Texture* texture = m_Texture.Get())
        return texture->GetInstanceID();
    if (Material* material = m_DefaultMaterial.Get())
    {
        // Static, so the property name is resolved on the first call only.
        static FastPropertyName mainTexture("_MainTex");
        Texture* texture = material->GetTexture(mainTexture.index);
        return texture != nullptr ? texture->GetInstanceID() : 0;
    }
    return 0;
}

// Repeats are treated differently by the two tables: a sized or styled glyph keeps its first
// record, while a plain one is overwritten by the latest.
void Font::StoreCharacterInfo(const CharacterInfo& info)
{
    if (info.index >= uint32_t(kCodeTableSize) || info.size != 0 || info.style != 0)
    {
        auto place = std::lower_bound(m_SizedGlyphs.begin(), m_SizedGlyphs.end(), info.index,
                                      [&info](const CharacterInfo& record, uint32_t key)
                                      { return KeyLess(record, key, info.size, info.style); });
        if (place != m_SizedGlyphs.end() && place->index == info.index && place->size == info.size &&
            place->style == info.style)
            return;
        // Inserting at the lower bound keeps the list sorted, with no separate sort.
        m_SizedGlyphs.insert(place, info);
        return;
    }
    m_CodeTable[info.index] = info;
}

void Font::RebuildCharacterTables()
{
    // Emptied first so that the resize fills every slot with a default record and no glyph of the
    // earlier contents survives.
    m_CodeTable.clear();
    m_CodeTable.resize_initialized(kCodeTableSize, CharacterInfo(), false);
    m_SizedGlyphs.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        // An index of all ones means that the record has none of its own, and it takes its
        // position in the array. The value is written back, so later rebuilds see an ordinary
        // index.
        if (m_CharacterRects[i].index == 0xFFFFFFFFu)
            m_CharacterRects[i].index = uint32_t(i);
        StoreCharacterInfo(m_CharacterRects[i]);
    }
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, uint32_t code, bool flipped, int32_t size,
                            int32_t style, float advance)
{
    CharacterInfo info;
    // Unsigned arithmetic wraps for codes below the offset: 10 with offset 32 gives 4294967274,
    // the same value a lookup gets by casting -22.
    info.index = code - uint32_t(m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.advance = advance;
    info.flipped = flipped;
    info.style = style;
    // Stored under the same rule that NormalizeRequest applies to lookups; otherwise a glyph of
    // the font's own size would never be found.
    info.size = size == m_FontSize ? 0 : size;
    info.lastUsedFrame = CurrentTextFrame();
    // The record goes into the source array as well as a table, so that RebuildCharacterTables can
    // restore it.
    m_CharacterRects.push_back(info);
    StoreCharacterInfo(info);
}

void Font::RefreshTextUsers()
{
    TextRenderingModule::FlushTextMeshCache();
    // No text-mesh component class is registered, so this finds none; the
    // walk stays so that a registered one is refreshed.
    dynamic_array<Object*> components(kMemTempAlloc);
    if (GetObjectRegistry().FindClassRecord(ClassID::kTextMesh) != nullptr)
    {
        FindObjectsOfType(ClassID::kTextMesh, components, false);
        for (Object* component : components)
            TextRenderingModule::RefreshTextMeshComponent(*component);
    }
}

// Does nothing unless a script object already exists for this font and the scripting side provides
// the method to call; no wrapper is created just for the message.
void Font::NotifyTextureRebuilt()
{
    ScriptingObjectPtr wrapper = GetCachedScriptingObject();
    if (wrapper == nullptr)
        return;
    const TextScriptingCache& cache = GetTextScriptingCache();
    if (!cache.invokeTextureRebuilt)
        return;
    ScriptingInvocation invocation(cache.invokeTextureRebuilt);
    invocation.AddObject(wrapper);
    invocation.SetObjectInstanceIDContextForException(GetInstanceID());
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
