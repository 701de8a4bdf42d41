#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/graphics/texture/Texture2D.h"

class Polygon2D;

// A sprite's vertices and triangle indices, shared between the sprite and
// every draw that still uses them. Whoever changes them first makes the block
// unique, so a block a draw holds never changes. Lives under label 78.
class SharedSpriteRenderData : public ThreadSharedObject
{
public:
    SharedSpriteRenderData() : vertices(kMemDynamicArray), indices(kMemDynamicArray) {}

    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
};

// The packed settings of a sprite's render data.
enum SpriteSettingsBits : uint32_t
{
    kSpritePacked = 1u << 0,
    kSpritePackingRectangle = 1u << 1, // 0: tight
    kSpritePackingRotationShift = 2,   // 4 bits
    kSpritePackingRotationMask = 15u << 2,
    kSpriteMeshTight = 1u << 6, // 0: full rectangle
};

// What draws a sprite: the texture, the rectangle the mesh covers in it, the
// packing settings and the mapping from vertex positions to texture pixels.
struct SpriteRenderData
{
    SpriteRenderData() = default;
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;
    ~SpriteRenderData();

    // The shared block, created empty on first use.
    SharedSpriteRenderData& AccessSharedData();
    // Null while none was made.
    SharedSpriteRenderData* GetSharedData() const { return m_Shared; }
    // The block with one more reference (the caller releases it, label 78);
    // null when there is none.
    SharedSpriteRenderData* AcquireSharedData() const;
    // Copies the arrays into a new block when another holder shares this one.
    void MakeDataUnique();
    // Rewrites every vertex's uv when the update flag is set (or force) and
    // the texture resolves; the flag stays set while it does not.
    void RefreshUVs(bool force, const Vector2f& pivot, const Rectf& spriteRect);
    void GenerateQuadMesh(const Rectf& spriteRect, const Vector2f& offset, float pixelsPerUnit);
    // Replaces the mesh only when the generator produced triangles.
    void GenerateTightMesh(const Rectf& spriteRect, const Vector2f& offset, uint32_t extrude,
                           Rectf& resultRect, bool isPolygon, Polygon2D* outline, float pixelsPerUnit);

    uint32_t GetPackingRotation() const { return (settingsRaw & kSpritePackingRotationMask) >> 2; }

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture; // set: the renderer enables "ETC1_EXTERNAL_ALPHA"
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0; // SpriteSettingsBits; other bits are kept as stored
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    bool uvUpdatePending = true;

private:
    SharedSpriteRenderData* m_Shared = nullptr;
};

// A rectangle of a texture with the small mesh that draws it: the full
// rectangle as a quad, or a tight mesh traced from the texture's alpha.
class Sprite : public NamedObject
{
    DECLARE_OBJECT_CLASS(Sprite, NamedObject, 213)
    DECLARE_OBJECT_SERIALIZE()
public:
    Sprite(MemLabelId label, ObjectCreationMode mode);
    ~Sprite() override;

    void OnLoaded(int awakeMode) override;

    // Fills the sprite from the texture; its uvs are written by the next
    // OnLoaded. meshType 1 asks for the tight mesh (granted for rectangles of
    // at least 32 pixels each way of a texture that keeps its pixels, or for
    // a polygon sprite).
    void CreateFromTexture(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                           uint32_t extrude, int meshType, const Vector4f& border, bool isPolygon,
                           Polygon2D* outline);

    // Local bounds (z extent 0.1) moved by extraOffset, mirrored by the flips.
    AABB GetBounds(const Vector2f& extraOffset, bool flipX, bool flipY) const;
    Vector4f GetPadding() const;
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    Vector2f GetMinSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }

    // The outline paths in local units relative to the pivot; extrude < 0
    // takes m_Extrude.
    void BuildPhysicsOutline(float alphaThreshold, bool holes, int extrude, Polygon2D& outline, float detail);

    SpriteRenderData& AccessRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }
    Texture2D* GetTexture() const { return m_RD.texture; }
    // The pivot, normalised over the texture rectangle, that OnLoaded uses.
    Vector2f GetPivotOfTextureRect() const;

    // Marks every live sprite for a uv update (textures reloaded, the mip
    // limit changed).
    static void MarkAllForUVUpdate();

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    SpriteRenderData m_RD;
};

// The edges used by one triangle only, chained into loops, as the start
// vertex of each edge: one path through every boundary loop of the mesh.
void BuildOutlineFromMeshBoundary(const SpriteVertex* vertices, uint64_t vertexCount, const uint16_t* indices,
                                  uint64_t indexCount, dynamic_array<Vector2f>& path);
