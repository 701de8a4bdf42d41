/*
 * Finds a FreeType face that has a given character, renders its glyph to 8-bit pixels with
 * metrics, and works out a font's ascent and line spacing. A search goes from family name and
 * style through the font's own face map, then the maps of its fallback fonts, then a shared table
 * of device font files that is filled by asking the platform. Opened faces stay in the face map
 * that asked for them. They belong to the one shared library, so InitializeFreeType has to come
 * before any face is opened, and the maps have to be destroyed before CleanupFreeType. An
 * installed rasterizer replaces the rendering step.
 */
#include "runtime/text/FontEngine.h"

#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include "platform/uikit/UIKitFontLookup.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "runtime/text/Font.h"
#include "runtime/text/FontFallbackFamilies.h"

using TextRenderingPrivate::Font;

namespace
{
using OSFontTable = std::map<FontFaceKey, OSFontLocation, std::less<FontFaceKey>,
                             LabelAllocator<std::pair<const FontFaceKey, OSFontLocation>, kMemFont>>;
using ScannedFontFiles =
    std::set<EngineString, std::less<EngineString>, LabelAllocator<EngineString, kMemFont>>;

// Null before initialisation, after a failed one and after cleanup; the code that opens faces
// checks for that.
FT_Library g_Library = nullptr;
// The memory record the library was made on (freed after the library).
FT_Memory g_LibraryMemory = nullptr;
// Set even when the library could not be made, so IsFreeTypeInitialized tests the pointer as well.
bool g_FreeTypeInitialized = false;
// Shared scratch space for glyphs that are not 8-bit gray. The next conversion overwrites it, so
// rendered pixels must be used before another glyph is drawn.
FT_Bitmap g_ConversionBitmap;
bool g_ConversionBitmapInitialized = false;
// An entry with an empty path records that the device has no such font, which spares asking again.
// FindOSFace creates this table and the set of scanned files together.
OSFontTable* g_OSFontTable = nullptr;
ScannedFontFiles* g_ScannedFontFiles = nullptr;
// When set, it draws the glyphs instead of FreeType.
GlyphRasterizer g_Rasterizer = nullptr;
int32_t g_DeviceLookups = 0;

// FreeType takes the engine's allocator through this record.
FT_MemoryRec_ g_MemoryRecord = {nullptr, &FontEngine::FreeTypeAlloc, &FontEngine::FreeTypeFree,
                                &FontEngine::FreeTypeRealloc};

// The engine's style bits from FreeType's (which have bold and italic the other way).
int32_t EngineStyleOf(long faceStyleFlags)
{
    // FreeType has italic in bit 0 and bold in bit 1. Its bold value 2 becomes 1 here, and its
    // italic value 1 becomes 2.
    return int32_t(((faceStyleFlags << 1) & 2) | ((faceStyleFlags >> 1) & 1));
}

void StoreNegativeEntry(const FontFaceKey& key)
{
    (*g_OSFontTable)[key] = OSFontLocation();
}

// Adds the location only when the key has none: the first file scanned for a
// family and style wins.
void AddOSFontEntry(const FontFaceKey& key, const OSFontLocation& location)
{
    g_OSFontTable->emplace(key, location);
}

// Reads one face's names and flags; false when it does not open or has no
// family name.
bool ReadFaceInfo(const EngineString& path, int32_t faceIndex, EngineString& family, long& styleFlags,
                  long& faceFlags, long& faceCount)
{
    if (g_Library == nullptr)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(g_Library, path.c_str(), faceIndex, &face) != 0)
        return false;
    // The name belongs to the face, so it is copied before the face is closed.
    bool named = face->family_name != nullptr;
    if (named)
        family = face->family_name;
    styleFlags = face->style_flags;
    faceFlags = face->face_flags;
    faceCount = face->num_faces;
    FT_Done_Face(face);
    return named;
}

void ScanFontFile(const EngineString& path)
{
    // Starts at one face and takes the real count from the file once a face has been read, so a
    // collection of four extends the loop to four.
    long faceCount = 1;
    for (long i = 0; i < faceCount; ++i)
    {
        EngineString family;
        long styleFlags = 0, faceFlags = 0, count = 0;
        if (!ReadFaceInfo(path, int32_t(i), family, styleFlags, faceFlags, count))
            continue;
        faceCount = count;
        // Bitmap-only faces are left out; requests here come at arbitrary sizes.
        if ((faceFlags & FT_FACE_FLAG_SCALABLE) != 0)
        {
            OSFontLocation location;
            location.path = path;
            location.faceIndex = int32_t(i);
            AddOSFontEntry(FontFaceKey{family, EngineStyleOf(styleFlags)}, location);
        }
    }
}

// Null means the key has not been settled yet; an entry with an empty path means it was settled as
// missing. The table must exist.
const OSFontLocation* Lookup(const FontFaceKey& key)
{
    auto found = g_OSFontTable->find(key);
    return found != g_OSFontTable->end() ? &found->second : nullptr;
}

// The location of a key under another family's name: a copy of that key's
// entry, or negative entries for both.
const OSFontLocation* Alias(const FontFaceKey& key, const SystemFontRecord& record)
{
    // The style comes from the platform's answer, not from the request, since a substitute may
    // differ in both name and style.
    FontFaceKey returned{EngineString(record.familyName), (record.bold ? 1 : 0) | (record.italic ? 2 : 0)};
    const OSFontLocation* location = Lookup(returned);
    if (location == nullptr)
    {
        StoreNegativeEntry(returned);
        StoreNegativeEntry(key);
        return Lookup(key);
    }
    // Stored under the requested key too, so the next request for it needs no device lookup.
    OSFontLocation copy = *location;
    (*g_OSFontTable)[key] = copy;
    return Lookup(key);
}

Font* ResolveFont(const PPtr<Font>& reference)
{
    return reference.Get();
}

// A face's character index for a code; 0 = none.
bool FaceHasCharacter(FT_Face face, uint32_t code)
{
    return face != nullptr && FT_Get_Char_Index(face, code) != 0;
}

// The name with " Bold" and then " Italic" taken out once each, with the
// matching style bits set.
FontFaceKey StrippedKey(const EngineString& name, uint32_t style)
{
    // "Arial Bold Italic" with style 0 becomes "Arial" with style 3. The lengths 5 and 7 include
    // the leading space.
    FontFaceKey key{name, int32_t(style)};
    size_t bold = key.familyName.find(" Bold");
    if (bold != EngineString::npos)
    {
        key.familyName.erase(bold, 5);
        key.style |= 1;
    }
    size_t italic = key.familyName.find(" Italic");
    if (italic != EngineString::npos)
    {
        key.familyName.erase(italic, 7);
        key.style |= 2;
    }
    return key;
}

// Draws through FreeType and returns false when no face has the character or a FreeType step
// fails. The pixels are borrowed from the face's glyph slot or the scratch bitmap, not owned by
// the caller.
bool RenderWithFreeType(Font& font, uint32_t code, int32_t size, float scale, uint32_t style,
                        RenderedGlyph& glyph)
{
    FT_Face face = FontEngine::FindFaceForCharacter(*font.m_FaceMap, font.m_FontNames, font.m_FallbackFonts,
                                                    style, code);
    if (face == nullptr)
    {
        // When neither the font nor the general fallback families have the character, the built-in
        // font's own faces get a try.
        Object* builtin = GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf");
        Font* arial = dynamic_object_cast<Font>(builtin);
        if (arial == nullptr)
            return false;
        face = FontEngine::FindFaceForCharacter(*arial->m_FaceMap, arial->m_FontNames, arial->m_FallbackFonts,
                                                style, code);
        if (face == nullptr)
            return false;
    }

    // Synthetic bold and italic only where the face lacks the design.
    FT_Matrix transform;
    // The matrix is in 16.16 fixed point, where 65536 is 1.0. Synthetic bold widens by 81920 /
    // 65536 = 1.25, and synthetic italic slants by 16384 / 65536 = 0.25.
    transform.xx = ((style & 1) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0) ? 81920 : 65536;
    transform.xy = ((style & 2) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0) ? 16384 : 0;
    transform.yx = 0;
    transform.yy = 65536;
    // Transform and size are state of a face that other sizes and styles share, so both are set
    // again before each glyph.
    FT_Set_Transform(face, &transform, nullptr);
    // The size is in 26.6 fixed point, and at 72 dpi a point is a pixel: size 16 at scale 2 gives
    // 2048, which is 32 pixels. Width 0 means the same as the height.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(float(size) * scale * 64.0f), 72, 72);

    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0)
        return false;
    int32_t loadFlags = FontEngine::GetLoadFlags(font.m_FontRenderingMode);
    if (FT_Load_Glyph(face, index, loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // A glyph that is already a bitmap needs no rendering. The render mode sits in bits 16 to 19
    // of the load flags, so 0x20000 gives 2, monochrome.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
        return false;

    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!g_ConversionBitmapInitialized)
        {
            FT_Bitmap_New(&g_ConversionBitmap);
            g_ConversionBitmapInitialized = true;
        }
        // Rows are padded to 4 bytes, so the pitch can exceed the width; PackCharacter removes the
        // padding.
        if (FT_Bitmap_Convert(g_Library, bitmap, &g_ConversionBitmap, 4) != 0)
            return false;
        bitmap = &g_ConversionBitmap;
        if (bitmap->num_grays != 256 && bitmap->num_grays > 1)
        {
            // Stretches the gray levels to 0..255. With 2 levels the factor is 255, so a set pixel
            // becomes 255; with 16 levels it is 17.
            float factor = 1.0f / float(bitmap->num_grays - 1) * 255.0f;
            size_t bytes = size_t(bitmap->rows) * size_t(std::abs(bitmap->pitch));
            for (size_t i = 0; i < bytes; ++i)
                bitmap->buffer[i] = uint8_t(int(factor * float(bitmap->buffer[i])));
        }
    }

    glyph.width = int32_t(bitmap->width);
    glyph.rows = int32_t(bitmap->rows);
    glyph.pitch = bitmap->pitch;
    // Dividing by the scale returns to unscaled units: 24 rows at scale 2 give a height of -12,
    // negative because it runs downwards.
    glyph.rect = Rectf(float(slot->bitmap_left) / scale, float(slot->bitmap_top) / scale,
                       float(glyph.width) / scale, -(float(glyph.rows) / scale));
    // The advance is in 1/64 pixel and is rounded to a whole unit: 1000 at scale 1 is 15.625 and
    // becomes 16. FreeType does not transform these metrics, so synthetic bold does not widen the
    // advance.
    glyph.advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f / scale + 0.5f);
    // Null pixels with a true result mean an empty glyph, which still has an advance.
    glyph.pixels = glyph.width * glyph.rows != 0 ? bitmap->buffer : nullptr;
    return true;
}
} // namespace

// The map owns its faces and needs the library alive to release them. Null slots are left by files
// that did not open.
FontFaceMap::~FontFaceMap()
{
    for (auto& entry : *this)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
}

namespace FontEngine
{
// These three callbacks put FreeType's memory under the font label. FreeType passes its memory
// record first, which is not needed here.
void* FreeTypeAlloc(FT_MemoryRec_*, long size)
{
    return LabelledAlloc(kMemFont, uint64_t(size), kDefaultMemAlignment, 0, "", __LINE__);
}

void FreeTypeFree(FT_MemoryRec_*, void* block)
{
    LabelledFree(kMemFont, block);
}

void* FreeTypeRealloc(FT_MemoryRec_*, long, long newSize, void* block)
{
    return LabelledRealloc(kMemFont, block, uint64_t(newSize), kDefaultMemAlignment, 0, "", __LINE__);
}

// Makes the library on a heap copy of the record, because the library keeps the pointer and
// InitializeFreeType passes a local variable. Returns 0 or FreeType's error code; on failure the
// copy is freed.
int CreateFreeTypeLibrary(FT_LibraryRec_** library, const FT_MemoryRec_* memory)
{
    auto* copy =
        static_cast<FT_MemoryRec_*>(LabelledAlloc(kMemFont, sizeof(FT_MemoryRec_), kDefaultMemAlignment,
                                                  kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (copy == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Out_Of_Memory;
    }
    *copy = *memory;
    FT_Error error = FT_New_Library(copy, library);
    if (error != 0)
    {
        LabelledFree(kMemFont, copy);
        return error;
    }
    // A new library has no modules; without the default ones it could neither read font files nor
    // render.
    FT_Add_Default_Modules(*library);
    g_LibraryMemory = copy;
    return 0;
}

int DoneFreeType(FT_LibraryRec_* library)
{
    if (library != nullptr)
    {
        // The library frees its memory through the record, so the record must outlive it.
        FT_Done_Library(library);
        LabelledFree(kMemFont, g_LibraryMemory);
        g_LibraryMemory = nullptr;
    }
    return 0;
}

void InitializeFreeType()
{
    CreateFontStatics();
    FT_MemoryRec_ record = g_MemoryRecord;
    if (CreateFreeTypeLibrary(&g_Library, &record) != 0)
    {
        g_Library = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    // Set after a failure as well; cleanup then runs the same path, as DoneFreeType accepts a null
    // library.
    g_FreeTypeInitialized = true;
    RegisterRenamedField("CharacterInfo", "width", "advance");
}

void CleanupFreeType()
{
    if (g_ConversionBitmapInitialized)
    {
        // The bitmap's buffer was allocated through the library, so it has to go before the
        // library does.
        FT_Bitmap_Done(g_Library, &g_ConversionBitmap);
        g_ConversionBitmapInitialized = false;
    }
    if (g_FreeTypeInitialized)
    {
        DoneFreeType(g_Library);
        g_Library = nullptr;
        g_FreeTypeInitialized = false;
    }
    TavroDelete(g_OSFontTable, kMemFont);
    g_OSFontTable = nullptr;
    TavroDelete(g_ScannedFontFiles, kMemFont);
    g_ScannedFontFiles = nullptr;
    DestroyFontStatics();
}

bool IsFreeTypeInitialized()
{
    return g_FreeTypeInitialized && g_Library != nullptr;
}

// Tries each name first as written, then with its style words stripped, so a family whose real
// name contains "Bold" is still found. The general fallback families come last. The first face
// that has the character wins; null means none does.
FT_FaceRec_* FindFaceForCharacter(FontFaceMap& faces, const FontFamilyNames& names,
                                  const FallbackFontList& fallbacks, uint32_t style, uint32_t code)
{
    for (const EngineString& name : names)
    {
        if (FT_Face face = FindFaceWithCharacter(faces, fallbacks, FontFaceKey{name, int32_t(style)}, code))
            return face;
        if (FT_Face face = FindFaceWithCharacter(faces, fallbacks, StrippedKey(name, style), code))
            return face;
    }
    for (const EngineString& name : GetFallbackFontFamilies())
        if (FT_Face face = FindFaceWithCharacter(faces, fallbacks, FontFaceKey{name, int32_t(style)}, code))
            return face;
    return nullptr;
}

FT_FaceRec_* FindFaceWithCharacter(FontFaceMap& faces, const FallbackFontList& fallbacks,
                                   const FontFaceKey& key, uint32_t code)
{
    // Finding a face is not enough, it must also have the character. If it does not, the search
    // goes on with the plain style of the same family.
    FT_Face face = FindFace(faces, fallbacks, key);
    if (FaceHasCharacter(face, code))
        return face;
    // A plain face serves a styled request through the synthetic style.
    if (key.style != 0)
    {
        face = FindFace(faces, fallbacks, FontFaceKey{key.familyName, 0});
        if (FaceHasCharacter(face, code))
            return face;
    }
    return nullptr;
}

FT_FaceRec_* FindFace(FontFaceMap& faces, const FallbackFontList& fallbacks, const FontFaceKey& key)
{
    auto own = faces.find(key);
    // A null slot counts as an answer too: the file failed to open before and is not tried again.
    if (own != faces.end())
        return own->second;
    for (const PPtr<Font>& reference : fallbacks)
    {
        Font* fallback = ResolveFont(reference);
        // A fallback font contributes only faces already in its map, and it keeps ownership of
        // them.
        if (fallback == nullptr || fallback->m_FaceMap == nullptr)
            continue;
        auto found = fallback->m_FaceMap->find(key);
        if (found != fallback->m_FaceMap->end())
            return found->second;
    }
    return FindOSFace(faces, key);
}

// Settles the key in the shared table, asking the platform once for a new key, then opens the file
// into the given face map. Null means the device has no such font or its file does not open.
FT_FaceRec_* FindOSFace(FontFaceMap& faces, const FontFaceKey& key)
{
    if (g_OSFontTable == nullptr)
    {
        g_OSFontTable = TavroNew<OSFontTable>(kMemFont);
        g_ScannedFontFiles = TavroNew<ScannedFontFiles>(kMemFont);
    }
    const OSFontLocation* location = Lookup(key);
    if (location == nullptr)
    {
        SystemFontRecord record;
        ++g_DeviceLookups;
        FindSystemFontFile(key.familyName.c_str(), (key.style & 1) != 0, (key.style & 2) != 0, record);
        EngineString path(record.filePath);
        // The platform may answer with a substitute family; Alias then links the requested key to
        // it.
        bool sameFamily = key.familyName == record.familyName;
        if (path.empty())
        {
            StoreNegativeEntry(key);
            location = Lookup(key);
        }
        else if (g_ScannedFontFiles->count(path) == 0)
        {
            // One scan enters the scalable named faces of the file, so later requests for its
            // other styles can be answered from the table.
            ScanFontFile(path);
            g_ScannedFontFiles->insert(path);
            if (sameFamily)
            {
                // The file may lack the requested style, for example when bold is asked for and
                // there is only a plain face. The negative entry lets FindFaceWithCharacter go on
                // to style 0.
                location = Lookup(key);
                if (location == nullptr)
                {
                    StoreNegativeEntry(key);
                    location = Lookup(key);
                }
            }
            else
                location = Alias(key, record);
        }
        else if (sameFamily)
        {
            // The file was scanned earlier, so if it had this style the key would already be in
            // the table.
            StoreNegativeEntry(key);
            location = Lookup(key);
        }
        else
            location = Alias(key, record);
    }
    if (location == nullptr || location->path.empty())
        return nullptr;
    // Read the location before the face map can move anything.
    OSFontLocation chosen = *location;
    // The slot is created even if opening fails, and its null value then stops FindFace from
    // trying the file again.
    FT_Face& slot = faces.GetSlot(key);
    if (slot == nullptr && g_Library != nullptr)
    {
        FT_Face opened = nullptr;
        if (FT_New_Face(g_Library, chosen.path.c_str(), chosen.faceIndex, &opened) == 0)
            slot = opened;
    }
    return slot;
}

// Opens the embedded font file, if there is one, and fills in missing metrics. The face map must
// already exist; if it holds faces, the file is not opened again.
void LoadFontData(Font& font)
{
    if (!font.m_FontData.empty() && font.m_FaceMap->empty() && g_Library != nullptr)
    {
        FT_Face face = nullptr;
        const auto* data = reinterpret_cast<const FT_Byte*>(font.m_FontData.data());
        auto size = FT_Long(font.m_FontData.size());
        // FreeType reads from this buffer without copying it, so m_FontData must stay in place and
        // unchanged while the face is open.
        if (FT_New_Memory_Face(g_Library, data, size, 0, &face) != 0)
            ErrorStringObject("Failed to load font from memory", font.GetInstanceID());
        else
        {
            EngineString family(face->family_name != nullptr ? face->family_name : "Unreadeable font name.");
            // The embedded family goes to the front so that it is searched before the other names;
            // the check avoids adding it twice on a later load.
            if (font.m_FontNames.empty() || font.m_FontNames[0] != family)
                font.m_FontNames.insert(font.m_FontNames.begin(), family);
            int32_t style = EngineStyleOf(face->style_flags);
            font.m_FaceMap->GetSlot(FontFaceKey{family, style}) = face;
            // The file's only design also answers plain requests.
            if (style != 0)
            {
                // A second face is opened on the same bytes because the map's destructor closes
                // each slot; one face in two slots would be released twice.
                FT_Face plain = nullptr;
                if (FT_New_Memory_Face(g_Library, data, size, 0, &plain) == 0)
                    font.m_FaceMap->GetSlot(FontFaceKey{family, 0}) = plain;
            }
        }
    }
    // An ascent of 0 stands for not yet measured. If none of the font's names leads to a face, the
    // general fallback families supply the metrics.
    if (font.m_Ascent == 0.0f)
    {
        if (!GetFaceMetrics(*font.m_FaceMap, font.m_FontNames, font.m_FontSize, font.m_FallbackFonts,
                            font.m_Ascent, font.m_LineSpacing))
            GetFaceMetrics(*font.m_FaceMap, GetFallbackFontFamilies(), font.m_FontSize, font.m_FallbackFonts,
                           font.m_Ascent, font.m_LineSpacing);
    }
}

// Measures the first name that has a plain face and ignores the rest. On false both outputs keep
// their values.
bool GetFaceMetrics(FontFaceMap& faces, const FontFamilyNames& names, int32_t size,
                    const FallbackFontList& fallbacks, float& ascent, float& lineSpacing)
{
    for (const EngineString& name : names)
    {
        FT_Face face = FindFace(faces, fallbacks, FontFaceKey{name, 0});
        if (face == nullptr)
            continue;
        FT_Set_Pixel_Sizes(face, FT_UInt(size), 0);
        float ppem = float(uint16_t(face->size->metrics.y_ppem));
        float unitsPerEM = float(uint16_t(face->units_per_EM));
        // Converts design units to pixels: an ascender of 1600 in a 2000-unit design at 20 pixels
        // gives 16.
        ascent = float(int16_t(face->ascender)) * ppem / unitsPerEM;
        lineSpacing = float(int16_t(face->height)) * ppem / unitsPerEM;
        return true;
    }
    return false;
}

// Rules out just the control codes and does not look into any face. A missing glyph shows up
// later, when rendering fails and PackCharacter records it without pixels.
bool HasCharacterDynamic(const Font&, uint32_t code)
{
    return code >= 32;
}

int32_t GetLoadFlags(int32_t renderingMode)
{
    static const int32_t kLoadFlags[] = {
        0x2,     // 0: no hinting
        0x0,     // 1: default hinting
        0x20000, // 2: monochrome target
        0x2,     // 3: no hinting
    };
    // Checked before indexing the four-entry table; an unknown mode is reported and drawn without
    // hinting.
    if (renderingMode < 0 || renderingMode > 3)
    {
        ErrorString("Unknown font rendering mode.");
        return 0x2;
    }
    return kLoadFlags[renderingMode];
}

bool RenderGlyph(Font& font, uint32_t code, int32_t size, float scale, uint32_t style, RenderedGlyph& glyph)
{
    // Cleared first so that values from an earlier glyph cannot survive a failed render.
    glyph = RenderedGlyph();
    if (size == 0)
        size = font.m_FontSize;
    if (g_Rasterizer != nullptr)
        return g_Rasterizer(font, code, size, scale, style, glyph);
    return RenderWithFreeType(font, code, size, scale, style, glyph);
}

// Passing null goes back to FreeType.
void SetGlyphRasterizer(GlyphRasterizer rasterizer)
{
    g_Rasterizer = rasterizer;
}

// Looks without asking the platform. Null means not settled yet, while a returned entry may still
// have an empty path.
const OSFontLocation* FindOSFontEntry(const FontFaceKey& key)
{
    return g_OSFontTable != nullptr ? Lookup(key) : nullptr;
}

// Both have to be emptied together: with a file still marked as scanned, FindOSFace would not read
// it again and would store negative entries. Faces already open stay in their maps.
void ForgetInstalledFonts()
{
    if (g_OSFontTable != nullptr)
        g_OSFontTable->clear();
    if (g_ScannedFontFiles != nullptr)
        g_ScannedFontFiles->clear();
}

// Counts questions to the platform, so requests answered from the table do not raise it.
int32_t GetDeviceLookupCount()
{
    return g_DeviceLookups;
}
} // namespace FontEngine
