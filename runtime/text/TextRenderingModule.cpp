/*
 * Builds text meshes on request and keeps them in one global cache. GetGenerator normalises its
 * arguments and searches the cache; on a miss GenerateEntry lays the text out with
 * TextMeshGenerator and copies the result into a Mesh, the bounds and the caret list. The cursor
 * functions work from those stored carets, shifted by the text's offset in a rectangle. Entries go
 * when they have been unused for several frames, and all of them go on a scene load or a device
 * event of kind 0. Creating the module hooks up these callbacks, and destroying it unhooks them
 * before the cache is freed.
 */
#include "runtime/text/TextRenderingModule.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ModuleRegistration.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/player/FrameModules.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextMeshGenerator.h"

using TextRenderingPrivate::Font;

namespace
{
using TextMeshCache = dynamic_array<CachedTextMesh*>;

TextRenderingModule* g_TextModule = nullptr;
TextMeshCache* g_TextMeshCache = nullptr;
// Kept as an ID and not as a pointer, so a font destroyed in the meantime is looked up and loaded
// again instead of leaving a dangling pointer.
int32_t g_BuiltinFont = 0;

constexpr int32_t kStaleFrames = 5;
// Room for TextMeshGenerator::kMaxCharacters and the closing quad: (16382 + 1) * 4.
constexpr uint32_t kMaxTextMeshVertices = 65532;

TextMeshCache& Cache()
{
    if (g_TextMeshCache == nullptr)
        g_TextMeshCache = TavroNew<TextMeshCache>(kMemUtility, kMemUtility);
    return *g_TextMeshCache;
}

void DestroyEntry(CachedTextMesh* entry)
{
    TavroDelete(entry, kMemFont);
}

Font* BuiltinFont()
{
    if (Font* font = dynamic_object_cast<Font>(InstanceIDToObject(g_BuiltinFont)))
        return font;
    Font* font =
        dynamic_object_cast<Font>(GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf"));
    g_BuiltinFont = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

Mesh* CreateTextMesh()
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->OnLoaded(kAwakeFromLoadCreatedByCode);
    mesh->SetHideFlags(61);
    mesh->SetBufferMode(true);
    return mesh;
}

void GenerateEntry(CachedTextMesh& entry, Font& font)
{
    size_t length = entry.text.size();
    dynamic_array<UIVertex> vertices(kMemTempAlloc);
    // One quad per unit and one to close the text: 3 units take 16 vertices, and empty text still
    // takes 4.
    vertices.resize_uninitialized(length * 4 + 4, false);

    TextMeshGenerator::Settings settings;
    settings.text = entry.text.data();
    settings.length = int32_t(length);
    settings.font = &font;
    settings.color = entry.color;
    settings.fontSize = entry.fontSize;
    // The height limit is out of reach, so no line is cut and the results of Prepare and Generate
    // are not needed. A wrap width of 0 or less turns wrapping off.
    settings.extents = Vector2f(entry.wrapWidth, FLT_MAX);
    settings.richText = entry.richText;
    settings.style = entry.style;
    settings.lineSpacing = entry.lineSpacing;
    settings.pixelScale = entry.pixelScale;
    settings.alignment = entry.alignment;
    settings.tabSize = int32_t(entry.tabSize);
    settings.pixelSnap = entry.pixelSnap;
    settings.vertices = &vertices;
    TextMeshGenerator generator(settings);
    generator.Prepare();
    generator.Generate();
    entry.bounds = generator.GetBounds();

    if (entry.mesh == nullptr)
        entry.mesh = CreateTextMesh();
    Mesh* mesh = entry.mesh;
    if (mesh != nullptr)
    {
        mesh->Clear(true);
        uint32_t count = std::min(uint32_t(generator.GetVertexCount()), kMaxTextMeshVertices);
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        dynamic_array<ColorRGBA> colors(kMemTempAlloc);
        dynamic_array<Vector2f> uvs(kMemTempAlloc);
        positions.resize_uninitialized(count, false);
        colors.resize_uninitialized(count, false);
        uvs.resize_uninitialized(count, false);
        for (uint32_t v = 0; v < count; ++v)
        {
            positions[v] = vertices[v].position;
            colors[v] = vertices[v].color;
            uvs[v] = vertices[v].uv0;
        }
        mesh->SetVertices(positions.data(), count);
        mesh->SetColors32(colors.data(), count);
        mesh->SetUv(0, &uvs.data()->x, count);
        // Submesh and material numbers are the same, so a material without triangles still keeps
        // its submesh.
        mesh->SetSubMeshCount(uint32_t(generator.GetMaterialCount()), false);
        for (int32_t m = 0; m < generator.GetMaterialCount(); ++m)
        {
            const dynamic_array<uint16_t>& indices = generator.GetIndices(m);
            if (!indices.empty())
                mesh->SetIndices(indices.data(), uint32_t(indices.size()), uint32_t(m), kPrimitiveTriangles,
                                 Mesh::kIndicesAreUInt16);
        }
        const Rectf& b = entry.bounds;
        // The box takes a centre and half sizes: bounds with x -15, width 30 and height 20 give
        // centre (0, 10) and half sizes (15, 10).
        mesh->SetBounds(AABB(Vector3f(b.x + b.width / 2.0f, b.y + b.height / 2.0f, 0.0f),
                             Vector3f(b.width / 2.0f, b.height / 2.0f, 0.0f)));
    }
    entry.caretPositions.assign(generator.GetPositions().begin(), generator.GetPositions().end());
}

// An anchor of 9 accepts an entry with any anchor and alignment. Floats must be exactly equal. The
// length is checked before memcmp so that the comparison stays inside both texts, and length 0
// skips it, so text is not read then.
bool Matches(const CachedTextMesh& entry, int32_t font, int32_t anchor, int32_t alignment, float wrapWidth,
             float tabSize, float lineSpacing, const uint16_t* text, int32_t length, int32_t size,
             float pixelScale, int32_t style, bool richText, bool pixelSnap, ColorRGBA color)
{
    return entry.font == font && (anchor == 9 || (entry.anchor == anchor && entry.alignment == alignment)) &&
           entry.wrapWidth == wrapWidth && entry.tabSize == tabSize && entry.lineSpacing == lineSpacing &&
           int32_t(entry.text.size()) == length &&
           (length == 0 || std::memcmp(entry.text.data(), text, size_t(length) * 2) == 0) &&
           entry.fontSize == size && entry.pixelScale == pixelScale && entry.style == style &&
           entry.richText == richText && entry.pixelSnap == pixelSnap && entry.color == color;
}

void FlushOnDeviceEvent(int eventKind, int)
{
    // A new device holds none of the fonts' glyphs.
    if (eventKind == 0)
    {
        // The meshes are flushed too, because their texture coordinates were read from the fonts
        // before this refresh.
        RefreshAllDynamicFonts();
        TextRenderingModule::FlushTextMeshCache();
    }
}

// The text module's step of the frame.
class TextFrame final : public ITextFrame
{
public:
    void PurgeStaleMeshes() override { TextRenderingModule::PurgeStaleMeshes(); }
};

TextFrame g_TextFrame;

// The constructor runs during static initialisation, so it only hands over the two functions; the
// module itself is made when the first of them is called.
struct TextModuleRegistration
{
    TextModuleRegistration()
    {
        SetEngineModuleCallbacks(kModuleTextRendering, &CreateTextRenderingModule,
                                 &DestroyTextRenderingModule);
    }
} g_TextModuleRegistration;
} // namespace

CachedTextMesh::CachedTextMesh() : text(kMemFont), caretPositions(kMemFont) {}

CachedTextMesh::~CachedTextMesh()
{
    if (mesh != nullptr)
        DestroyObjectUnchecked(mesh);
}

// Anchors 0 to 8 form a grid with column anchor % 3 and row anchor / 3. Layout has already aligned
// the lines around x = 0, so x is the rectangle's left edge, centre or right edge, while y allows
// for the text's height. Anchor 5 in a rectangle at (10, 0) of 100 by 50, with text 20 high, gives
// (110, 15).
Vector2f CachedTextMesh::GetTextOffset(const Rectf& rect) const
{
    float th = bounds.height;
    Vector2f offset(0.0f, 0.0f);
    if (anchor < 0 || anchor > 8)
        return offset;
    switch (anchor % 3)
    {
    case 0:
        offset.x = rect.x;
        break;
    case 1:
        offset.x = rect.x + rect.width / 2.0f;
        break;
    default:
        offset.x = rect.x + rect.width;
        break;
    }
    switch (anchor / 3)
    {
    case 0:
        offset.y = rect.y;
        break;
    case 1:
        offset.y = (rect.y + (rect.y + rect.height) - th) / 2.0f;
        break;
    default:
        offset.y = rect.y + rect.height - th;
        break;
    }
    if (pixelSnap)
    {
        offset.x = std::floor(offset.x + 0.5f);
        offset.y = std::floor(offset.y + 0.5f);
    }
    return offset;
}

// Returns the cached entry for these settings or lays out a new one, and null when no font can be
// had. The entry stays the cache's property: a flush or a purge frees it, so callers should ask
// again each frame and not keep it.
CachedTextMesh* TextRenderingModule::GetGenerator(const uint16_t* text, int32_t length, Font* font,
                                                  int32_t anchor, int32_t alignment, bool richText,
                                                  bool pixelSnap, ColorRGBA color, int32_t fontSize,
                                                  float wrapWidth, float tabSize, float lineSpacing,
                                                  float pixelScale, int32_t style)
{
    if (font == nullptr)
        font = BuiltinFont();
    if (font == nullptr)
        return nullptr;
    bool dynamic = font->IsDynamic();
    // Size and style become 0 for a font that is not dynamic. This happens before the search, so
    // requests that differ in them alone share one entry.
    int32_t size = dynamic ? std::min(500, fontSize) : 0;
    int32_t effectiveStyle = dynamic ? style : 0;
    // Alignment 3 takes the anchor's column: anchor 7 gives 1, centred.
    if (anchor >= 0 && anchor <= 8 && alignment == 3)
        alignment = anchor % 3;
    int32_t fontID = font->GetInstanceID();
    int32_t frame = CurrentTextFrame();
    for (CachedTextMesh* entry : Cache())
        if (Matches(*entry, fontID, anchor, alignment, wrapWidth, tabSize, lineSpacing, text, length, size,
                    pixelScale, effectiveStyle, richText, pixelSnap, color))
        {
            entry->lastUsedFrame = frame;
            return entry;
        }

    // Placed after the search, so the warning comes with a new entry and not on each hit.
    if (!dynamic && (style != 0 || fontSize != 0))
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    CachedTextMesh* entry = TavroNew<CachedTextMesh>(kMemFont);
    entry->font = fontID;
    entry->anchor = anchor == 9 ? 0 : anchor;
    entry->alignment = alignment;
    entry->pixelSnap = pixelSnap;
    entry->wrapWidth = wrapWidth;
    entry->lineSpacing = lineSpacing;
    entry->tabSize = tabSize;
    entry->richText = richText;
    entry->fontSize = size;
    entry->pixelScale = pixelScale;
    entry->style = effectiveStyle;
    entry->color = color;
    if (length > 0)
        entry->text.assign(text, text + length);
    GenerateEntry(*entry, *font);
    entry->lastUsedFrame = frame;
    Cache().push_back(entry);
    return entry;
}

Vector2f TextRenderingModule::GetCursorPosition(const CachedTextMesh& mesh, const Rectf& rect, int32_t index)
{
    if (index < 0)
        index = 0;
    index = std::min(index, int32_t(mesh.text.size()));
    // The generator lays out at most 16382 characters; index 16383 gives 65536 here and is pulled
    // back.
    if (int64_t(index) * 4 + 4 > 65535)
        index = TextMeshGenerator::kMaxCharacters;
    Vector2f offset = mesh.GetTextOffset(rect);
    if (mesh.caretPositions.empty())
        return offset;
    index = std::min(index, int32_t(mesh.caretPositions.size()) - 1);
    const Vector2f& caret = mesh.caretPositions[size_t(index)];
    return Vector2f(caret.x + offset.x, caret.y + offset.y);
}

// Binary search over the carets, which stand in reading order. A caret's y is its line's top, so
// its line holds the point when y lies above py - lineHeight and not beyond py. Within the line
// the nearest caret wins: with carets at 0, 10 and 20, an x of 12 lies between the midpoints 5 and
// 15 and gives index 1.
int32_t TextRenderingModule::GetCursorIndexAtPoint(const CachedTextMesh& mesh, const Rectf& rect,
                                                   const Vector2f& point)
{
    Vector2f offset = mesh.GetTextOffset(rect);
    float px = point.x - offset.x, py = point.y - offset.y;
    const Font* font = dynamic_object_cast<Font>(InstanceIDToObject(mesh.font));
    float lineHeight = 0.0f;
    if (font != nullptr)
        lineHeight = mesh.fontSize != 0 && font->m_FontSize != 0
                         ? float(std::min(mesh.fontSize, 500)) * font->m_LineSpacing / float(font->m_FontSize)
                         : font->m_LineSpacing;
    if (mesh.pixelSnap)
        lineHeight = std::floor(lineHeight + 0.5f);
    float top = py - lineHeight;
    const dynamic_array<Vector2f>& p = mesh.caretPositions;
    int32_t n = int32_t(p.size());
    int32_t lo = 0, hi = n - 1;
    while (lo <= hi)
    {
        int32_t mid = (lo + hi) >> 1;
        if (p[size_t(mid)].y <= top)
        {
            lo = mid + 1;
            continue;
        }
        if (p[size_t(mid)].y > py)
        {
            hi = mid - 1;
            continue;
        }
        int32_t next = mid == n - 1 ? mid : mid + 1;
        // A neighbour on another line counts as far away, so the last caret of a line takes what
        // lies to its right. The last caret of the text is its own neighbour.
        float right =
            (p[size_t(mid)].x + (p[size_t(next)].y == p[size_t(mid)].y ? p[size_t(next)].x : 10000.0f)) /
            2.0f;
        if (right < px)
        {
            lo = mid + 1;
            continue;
        }
        int32_t previous = mid == 0 ? 0 : mid - 1;
        float left = (p[size_t(mid)].x +
                      (p[size_t(previous)].y == p[size_t(mid)].y ? p[size_t(previous)].x : -10000.0f)) /
                     2.0f;
        if (left > px)
        {
            hi = mid - 1;
            continue;
        }
        return mid;
    }
    // No caret matched, and hi is the last one before the point. It is -1 for a point ahead of the
    // first caret or for an empty list, hence the 0.
    return std::max(hi, 0);
}

int32_t TextRenderingModule::GetCharactersThatFit(Font* font, const uint16_t* text, int32_t length,
                                                  int32_t fontSize, int32_t style, float width)
{
    return font != nullptr ? font->GetCharacterIndexAtWidth(text, length, fontSize, style, width) : 0;
}

// Invalidates the pointers GetGenerator has returned. The emptied array stays for reuse.
void TextRenderingModule::FlushTextMeshCache()
{
    if (g_TextMeshCache == nullptr)
        return;
    for (CachedTextMesh* entry : *g_TextMeshCache)
        DestroyEntry(entry);
    g_TextMeshCache->clear();
}

void TextRenderingModule::PurgeStaleMeshes()
{
    if (g_TextMeshCache == nullptr)
        return;
    int32_t frame = CurrentTextFrame();
    TextMeshCache& cache = *g_TextMeshCache;
    // Runs backwards because an erase then shifts only entries already visited. An entry last used
    // in frame 10 survives frame 15 and goes in frame 16.
    for (size_t i = cache.size(); i-- > 0;)
        if (frame - cache[i]->lastUsedFrame > kStaleFrames)
        {
            DestroyEntry(cache[i]);
            cache.erase(cache.begin() + i);
        }
}

void TextRenderingModule::RefreshTextMeshComponent(Object&)
{
    // No text-mesh component class exists in this engine; nothing to refresh.
}

int32_t TextRenderingModule::GetCachedMeshCount()
{
    return g_TextMeshCache != nullptr ? int32_t(g_TextMeshCache->size()) : 0;
}

TextRendering::ITextRendering* GetTextRendering()
{
    return g_TextModule;
}

void CreateTextRenderingModule()
{
    if (g_TextModule != nullptr)
        return;
    g_TextModule = TavroNew<TextRenderingModule>(kMemFont);
    SetTextRenderingModule(g_TextModule);
    SetTextFrame(&g_TextFrame);
    GlobalCallbacks::Get().sceneLoaded.Register(&TextRenderingModule::FlushTextMeshCache);
    GlobalCallbacks::Get().gfxDeviceEvent.Register(&FlushOnDeviceEvent);
}

void DestroyTextRenderingModule()
{
    if (g_TextModule == nullptr)
        return;
    // The callbacks and the shared module pointer go first, so that neither leads to the module
    // once it is deleted. The cache is flushed before its array is deleted, as the array holds
    // plain pointers and would not free the entries.
    GlobalCallbacks::Get().sceneLoaded.Unregister(&TextRenderingModule::FlushTextMeshCache);
    GlobalCallbacks::Get().gfxDeviceEvent.Unregister(&FlushOnDeviceEvent);
    SetTextRenderingModule(nullptr);
    TavroDelete(g_TextModule, kMemFont);
    g_TextModule = nullptr;
    TextRenderingModule::FlushTextMeshCache();
    TavroDelete(g_TextMeshCache, kMemUtility);
    g_TextMeshCache = nullptr;
}
