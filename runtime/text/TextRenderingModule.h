#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/player/ModuleInterfaces.h"

class Mesh;
class Object;
namespace TextRenderingPrivate
{
class Font;
}

// One cached text: a hidden mesh of the laid-out text with a sub-mesh per
// material slot, its bounds and the caret place of every character, kept
// while the same text and settings are asked for.
struct CachedTextMesh
{
    Mesh* mesh = nullptr; // owned
    int32_t font = 0;     // instance ID
    Rectf bounds;
    int32_t anchor = 0;
    bool pixelSnap = false;
    float wrapWidth = 0.0f;
    int32_t alignment = 0;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = false;
    int32_t fontSize = 0;
    float pixelScale = 1.0f;
    int32_t style = 0;
    ColorRGBA color;
    dynamic_array<uint16_t> text;
    dynamic_array<Vector2f> caretPositions;
    int32_t lastUsedFrame = 0;

    CachedTextMesh();
    ~CachedTextMesh();
    CachedTextMesh(const CachedTextMesh&) = delete;
    CachedTextMesh& operator=(const CachedTextMesh&) = delete;

    // Where the text's origin goes inside a rectangle.
    Vector2f GetTextOffset(const Rectf& rect) const;
};

namespace TextRendering
{
// What other modules reach text through.
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    virtual CachedTextMesh* GetGenerator(const uint16_t* text, int32_t length,
                                         TextRenderingPrivate::Font* font, int32_t anchor, int32_t alignment,
                                         bool richText, bool pixelSnap, ColorRGBA color, int32_t fontSize,
                                         float wrapWidth, float tabSize, float lineSpacing, float pixelScale,
                                         int32_t style) = 0;
    virtual Vector2f GetCursorPosition(const CachedTextMesh& mesh, const Rectf& rect, int32_t index) = 0;
    virtual int32_t GetCursorIndexAtPoint(const CachedTextMesh& mesh, const Rectf& rect,
                                          const Vector2f& point) = 0;
    virtual void FlushCache() = 0;
    virtual int32_t GetCharactersThatFit(TextRenderingPrivate::Font* font, const uint16_t* text,
                                         int32_t length, int32_t fontSize, int32_t style, float width) = 0;
};
} // namespace TextRendering

// The text module: the cache of text meshes (purged of entries unused for more
// than five frames, flushed after scene loads and font rebuilds) and caret
// queries. It also answers the player's release of module caches.
class TextRenderingModule : public TextRendering::ITextRendering, public ITextRenderingModule
{
public:
    CachedTextMesh* GetGenerator(const uint16_t* text, int32_t length, TextRenderingPrivate::Font* font,
                                 int32_t anchor, int32_t alignment, bool richText, bool pixelSnap,
                                 ColorRGBA color, int32_t fontSize, float wrapWidth, float tabSize,
                                 float lineSpacing, float pixelScale, int32_t style) override;
    Vector2f GetCursorPosition(const CachedTextMesh& mesh, const Rectf& rect, int32_t index) override;
    int32_t GetCursorIndexAtPoint(const CachedTextMesh& mesh, const Rectf& rect,
                                  const Vector2f& point) override;
    void FlushCache() override { FlushTextMeshCache(); }
    int32_t GetCharactersThatFit(TextRenderingPrivate::Font* font, const uint16_t* text, int32_t length,
                                 int32_t fontSize, int32_t style, float width) override;
    void ReleaseResources() override { FlushTextMeshCache(); }

    // Destroys every cached text mesh.
    static void FlushTextMeshCache();
    static void PurgeStaleMeshes();
    static void RefreshTextMeshComponent(Object& component);
    static int32_t GetCachedMeshCount();
};

// The module object, null before the module is created and after clean-up.
TextRendering::ITextRendering* GetTextRendering();
void CreateTextRenderingModule();
void DestroyTextRenderingModule();
