#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/PPtr.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct FT_MemoryRec_;

namespace TextRenderingPrivate
{
class Font;
}

// A face of one family in one engine style (bit 0 bold, bit 1 italic).
// Ordered by name, byte by byte with the shorter first, then by style.
struct FontFaceKey
{
    EngineString familyName;
    int32_t style = 0;

    bool operator<(const FontFaceKey& other) const
    {
        int order = familyName.compare(other.familyName);
        return order != 0 ? order < 0 : style < other.style;
    }
};

// A font's opened faces. A key may map to null: a face that failed to open,
// remembered so that it is not opened again.
class FontFaceMap : public std::map<FontFaceKey, FT_FaceRec_*, std::less<FontFaceKey>,
                                    LabelAllocator<std::pair<const FontFaceKey, FT_FaceRec_*>, kMemFont>>
{
public:
    FontFaceMap() = default;
    FontFaceMap(const FontFaceMap&) = delete;
    FontFaceMap& operator=(const FontFaceMap&) = delete;
    // Closes every face.
    ~FontFaceMap();

    // The slot of a key, a null handle inserted when absent.
    FT_FaceRec_*& GetSlot(const FontFaceKey& key) { return (*this)[key]; }
};

// Where an installed face lives; an empty path says no file serves the key.
struct OSFontLocation
{
    EngineString path;
    int32_t faceIndex = 0;
};

// Strings own their characters in place, so they live in a std::vector (an
// engine array moves its elements bytewise).
using FontFamilyNames = std::vector<EngineString, LabelAllocator<EngineString, kMemFont>>;
using FallbackFontList = dynamic_array<PPtr<TextRenderingPrivate::Font>>;

// One rasterised glyph: 8-bit coverage rows (null for a glyph without pixels),
// its size, and its rectangle and advance in glyph units (y up, the height
// negative downwards).
struct RenderedGlyph
{
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    Rectf rect;
    float advance = 0.0f;
};

// Rasterises a glyph instead of FreeType (tests draw fixed bitmaps with it):
// (font, character code, size (0 = the font's own), scale, style, out glyph)
// -> whether the font has the glyph. The pixels stay valid until the next call.
using GlyphRasterizer = bool (*)(TextRenderingPrivate::Font& font, uint32_t code, int32_t size, float scale,
                                 uint32_t style, RenderedGlyph& glyph);

// The bridge from font assets to FreeType: one library for the process, made
// on the engine's allocator; the choice of the face that renders a character
// (the font's names, its fallback fonts, the installed fonts, the global
// fallback families); embedded font files; metrics; and glyph rasterising.
// Main thread only.
namespace FontEngine
{
// The font class's initialise and clean-up callbacks.
void InitializeFreeType();
void CleanupFreeType();
bool IsFreeTypeInitialized();

// FreeType's memory hooks, on the font label with 16-byte alignment.
void* FreeTypeAlloc(FT_MemoryRec_* memory, long size);
void FreeTypeFree(FT_MemoryRec_* memory, void* block);
void* FreeTypeRealloc(FT_MemoryRec_* memory, long currentSize, long newSize, void* block);

// Creates a library on a copy of the memory record (FreeType's own initialiser
// of that name would take its own allocator); a FreeType error code.
int CreateFreeTypeLibrary(FT_LibraryRec_** library, const FT_MemoryRec_* memory);
int DoneFreeType(FT_LibraryRec_* library);

// Opens the faces of the font's embedded file and fills in its ascent and
// line spacing when they are not known yet.
void LoadFontData(TextRenderingPrivate::Font& font);

FT_FaceRec_* FindFaceForCharacter(FontFaceMap& faces, const FontFamilyNames& names,
                                  const FallbackFontList& fallbacks, uint32_t style, uint32_t code);
FT_FaceRec_* FindFaceWithCharacter(FontFaceMap& faces, const FallbackFontList& fallbacks,
                                   const FontFaceKey& key, uint32_t code);
FT_FaceRec_* FindFace(FontFaceMap& faces, const FallbackFontList& fallbacks, const FontFaceKey& key);
FT_FaceRec_* FindOSFace(FontFaceMap& faces, const FontFaceKey& key);

bool HasCharacterDynamic(const TextRenderingPrivate::Font& font, uint32_t code);
// FreeType load flags of a rendering mode (0 to 3); others log and give 0x2.
int32_t GetLoadFlags(int32_t renderingMode);

// Rasterises one glyph; false when no face has it. A glyph without pixels
// (a space) succeeds with null pixels and its advance.
bool RenderGlyph(TextRenderingPrivate::Font& font, uint32_t code, int32_t size, float scale, uint32_t style,
                 RenderedGlyph& glyph);
// Null returns to FreeType.
void SetGlyphRasterizer(GlyphRasterizer rasterizer);

bool GetFaceMetrics(FontFaceMap& faces, const FontFamilyNames& names, int32_t size,
                    const FallbackFontList& fallbacks, float& ascent, float& lineSpacing);

// The installed-font table: the location stored for a key, or null.
const OSFontLocation* FindOSFontEntry(const FontFaceKey& key);
// Forgets what the installed-font table learned (the installed set changed).
void ForgetInstalledFonts();
// How many times the device was asked for an installed font (tests).
int32_t GetDeviceLookupCount();
} // namespace FontEngine
