#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/persistence/serialize/SerializeTraits.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/FontEngine.h"

struct RichTextTag;
class Texture2D;

// One glyph of a font (44 bytes stored): where it lies in the font texture
// (uv, in 0..1; atlas glyphs have a negative height) and on the text line
// (vert: left bearing, top, width, height negative downwards, in glyph units).
struct CharacterInfo
{
    uint32_t index = 0xFFFFFFFFu; // character code - the font's start offset; all bits set = unset
    Rectf uv;
    Rectf vert;
    float advance = 0.0f; // before the font's tracking
    int32_t size = 0;     // 0 = the font's own size (not stored)
    int32_t style = 0;    // bit 0 bold, bit 1 italic (not stored)
    int32_t lastUsedFrame = 0;
    bool flipped = false; // stored transposed in the texture

    static const char* GetTypeString() { return "CharacterInfo"; }
    static constexpr uint64_t kMinimumStreamSize = 44;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Extra advance between two consecutive characters.
using KerningEntry = std::pair<std::pair<uint16_t, uint16_t>, float>;

// The kerning pairs in ascending (first, second) order, stored as a map.
struct KerningValues : std::vector<KerningEntry, LabelAllocator<KerningEntry, kMemFont>>
{
    // The value of an exact pair, or null.
    const float* Find(uint16_t first, uint16_t second) const;
};
template <> struct SerializeContainer<KerningValues> : SerializeContainer<std::vector<KerningEntry>>
{
    static const char* GetTypeString() { return "map"; }
};

// A placed rectangle of the atlas packer.
struct AtlasRect
{
    int32_t x, y, width, height;
};

// Free top-left corners, by ascending x + y, then ascending x.
struct AtlasCornerOrder
{
    bool operator()(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) const
    {
        int64_t sa = int64_t(a.first) + a.second, sb = int64_t(b.first) + b.second;
        return sa != sb ? sa < sb : a.first < b.first;
    }
};
using AtlasCornerSet = std::set<std::pair<int32_t, int32_t>, AtlasCornerOrder,
                                LabelAllocator<std::pair<int32_t, int32_t>, kMemFont>>;

// The type other modules hold.
namespace TextRendering
{
class Font : public NamedObject
{
public:
    Font(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};
} // namespace TextRendering

namespace TextRenderingPrivate
{
// The font asset. A static font is a bitmap font whose texture already holds
// every glyph; a dynamic font (m_ConvertCase -2) carries a font file and/or
// family names and rasterises glyphs on demand into its own texture, the
// atlas, which it packs, grows and rebuilds (FontAtlas.cpp).
class Font : public TextRendering::Font
{
    DECLARE_OBJECT_CLASS(Font, TextRendering::Font, 128)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int32_t kDynamicFont = -2;
    static constexpr int32_t kMaxFontSize = 500;
    static constexpr int32_t kCodeTableSize = 256;
    // The largest embedded font file a font keeps; bigger stored data is
    // refused as corrupt.
    static constexpr uint32_t kMaxFontDataSize = 64u << 20;

    Font(MemLabelId label, ObjectCreationMode mode);
    ~Font() override;

    void Reset() override;
    void OnLoaded(int awakeMode) override;

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    int32_t CharacterToIndex(uint32_t code) const;

    // Glyph lookups by (code, size, style); a size equal to the font's own is
    // the default size 0, sizes above 500 are 500.
    bool GetCharacterInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                          bool& flipped) const;
    bool IsCharacterInTexture(uint32_t code, int32_t size, int32_t style);
    bool HasCharacter(uint32_t code, int32_t size, int32_t style);
    float GetCharacterAdvance(uint32_t code, int32_t size, int32_t style) const;
    // How many leading characters fit in the width. A character without
    // advance ends the count there.
    int32_t GetCharacterIndexAtWidth(const uint16_t* text, int32_t length, int32_t size, int32_t style,
                                     float width);
    // m_Texture, else the default material's main texture; 0 for none.
    int32_t GetTexture() const;

    void RebuildCharacterTables();
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, uint32_t code, bool flipped, int32_t size,
                          int32_t style, float advance);
    // Flushes the text mesh cache and refreshes the text-mesh components.
    static void RefreshTextUsers();
    void NotifyTextureRebuilt();

    // ---- the atlas (FontAtlas.cpp)
    bool RequestCharacters(const uint16_t* codes, int32_t count, int32_t size, int32_t style,
                           const dynamic_array<RichTextTag>* tags, float scale);
    bool PackCharacter(uint32_t code, int32_t size, int32_t style, float scale);
    bool ResetAtlas();
    void GrowAtlas(int32_t maxSize);
    void ResetPacker();
    bool RectFitsInTile(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // The given codes (size and style -1: taken from the markup), then every
    // glyph stamped in this frame.
    void CollectCharactersUsedThisFrame(const uint16_t* codes, int32_t count,
                                        dynamic_array<uint16_t>& outCodes, dynamic_array<int32_t>& outSizes,
                                        dynamic_array<int32_t>& outStyles) const;
    // The atlas texture, when m_Texture is a Texture2D.
    Texture2D* GetAtlasTexture() const;

    // ---- fields
    int32_t m_AsciiStartOffset = 0;
    float m_Tracking = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_ConvertCase = 0;
    PPtr<Material> m_DefaultMaterial;
    dynamic_array<CharacterInfo> m_CharacterRects;
    PPtr<Texture> m_Texture;
    KerningValues m_KerningValues;
    float m_PixelScale = 0.1f;
    dynamic_array<char> m_FontData;
    int32_t m_FontSize = 0;
    float m_Ascent = 0.0f;
    uint32_t m_DefaultStyle = 0;
    FontFamilyNames m_FontNames;
    FallbackFontList m_FallbackFonts;
    int32_t m_FontRenderingMode = 0;

    // ---- runtime state
    dynamic_array<CharacterInfo> m_CodeTable;   // 256 slots of size-0, style-0 glyphs
    dynamic_array<CharacterInfo> m_SizedGlyphs; // sorted by (index, size, style)
    FontFaceMap* m_FaceMap = nullptr;

    uint32_t m_AtlasWidth = 256;
    uint32_t m_AtlasHeight = 256;
    uint32_t m_TileSize = 1;
    uint32_t m_TileIndex = 0;
    AtlasCornerSet m_FreeCorners;
    dynamic_array<AtlasRect> m_PlacedRects;
    AtlasCornerSet::iterator m_CornerCursor;

private:
    // A size and style as the glyph tables key them; false after the static
    // font's error (both then 0).
    void NormalizeRequest(int32_t& size, int32_t& style) const;
    const CharacterInfo* FindRecord(uint32_t code, int32_t size, int32_t style) const;
    void StoreCharacterInfo(const CharacterInfo& info);
};
} // namespace TextRenderingPrivate

// The frame count glyph records and cache entries are stamped with (0 without
// a time manager).
int32_t CurrentTextFrame();

// Resets every live font's atlas, then refreshes the text users once.
void RefreshAllDynamicFonts();
