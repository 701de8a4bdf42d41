/*
 * Builds a sprite's mesh from a texture rectangle, stores and loads it, and derives its bounds,
 * uvs and physics outline. CreateFromTexture fills the rectangle, pivot offset and mesh but only
 * marks the uvs as pending; OnLoaded checks the data and then has RefreshUVs write them. Vertices
 * and indices sit in a reference-counted block that other holders may be reading, so code here
 * calls MakeDataUnique before changing an existing block. Rectangles, offsets and borders are in
 * texture pixels, mesh positions in local units, and m_PixelsToUnits converts between them.
 */
#include "runtime/graphics/sprites/Sprite.h"

#include <cmath>
#include <map>
#include <utility>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/sprites/Polygon2D.h"
#include "runtime/graphics/sprites/SpriteOutline.h"
#include "runtime/scene/TransferInstantiation.h"

namespace
{
constexpr uint32_t kSpriteVectorFlag = 0x200000;
constexpr float kSpriteDefaultPixelsToUnits = 100.0f;
// Used as a half-size like the x and y extents, so the box runs from -0.1 to 0.1 in z.
constexpr float kSpriteBoundsDepth = 0.1f;
constexpr int kSpriteMinimumTightSize = 32;

// Sprite files store their rectangles as version-2 "Rectf".
struct SpriteRectField
{
    // A reference, so reading through this wrapper fills the caller's rectangle directly.
    Rectf& rect;
    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        rect.Transfer(transfer);
    }
};

bool TextureKeepsPixels(const Texture2D* texture)
{
    return texture != nullptr && texture->GetTextureData() != nullptr &&
           texture->GetTextureData()->HasBytes();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(Sprite, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Sprite)

// ---- render data

SpriteRenderData::~SpriteRenderData()
{
    if (m_Shared != nullptr)
        ThreadSharedObject::Release(m_Shared, kMemSprites);
}

SharedSpriteRenderData& SpriteRenderData::AccessSharedData()
{
    if (m_Shared == nullptr)
        m_Shared = TavroNew<SharedSpriteRenderData>(kMemSprites);
    return *m_Shared;
}

SharedSpriteRenderData* SpriteRenderData::AcquireSharedData() const
{
    if (m_Shared != nullptr)
        m_Shared->AddRef();
    return m_Shared;
}

// Works by copy and release: other holders keep the old block with its old contents. A reference
// taken from AccessSharedData before this call may no longer be this sprite's block, so fetch it
// again afterwards. With no block yet, none is made.
void SpriteRenderData::MakeDataUnique()
{
    if (m_Shared == nullptr || m_Shared->GetRefCount() == 1)
        return;
    SharedSpriteRenderData* copy = TavroNew<SharedSpriteRenderData>(kMemSprites);
    // The labels are set before the arrays are filled, so the copies allocate under the same
    // labels as the originals.
    copy->vertices.set_label(m_Shared->vertices.get_label());
    copy->indices.set_label(m_Shared->indices.get_label());
    copy->vertices.assign(m_Shared->vertices.begin(), m_Shared->vertices.end());
    copy->indices.assign(m_Shared->indices.begin(), m_Shared->indices.end());
    ThreadSharedObject::Release(m_Shared, kMemSprites);
    m_Shared = copy;
}

// Maps each position back to a texture pixel with uvTransform (scale x, shift x, scale y, shift y)
// and divides by the texture size. For a centred quad of a 32-pixel-wide rectangle at x = 64, 100
// pixels per unit and a 128-wide texture, the transform's x part is (100, 80): the left edge at
// -0.16 gives (-16 + 80) / 128 = 0.5 and the right edge 0.75.
void SpriteRenderData::RefreshUVs(bool force, const Vector2f& pivot, const Rectf& r)
{
    if (!uvUpdatePending && !force)
        return;
    Texture2D* tex = texture;
    if (tex == nullptr || tex->GetGLWidth() <= 0 || tex->GetGLHeight() <= 0)
        return; // the flag stays: a later load retries
    // Done after the early returns, so the arrays are not copied when no uv can be written.
    MakeDataUnique();
    const float W = float(tex->GetGLWidth()), H = float(tex->GetGLHeight());
    const Vector4f& T = uvTransform;
    const Rectf& R = textureRect;
    const Vector2f& O = textureRectOffset;
    // These four are the edges used for mirroring. T.y is the texture pixel under the pivot;
    // taking off the pivot's distance from the left edge leads back to that edge. In the example
    // above, (80 - 32 * 0.5) / 128 = 0.5.
    const float left = (O.x + R.width + (T.y - r.width * pivot.x) - R.width) / W;
    const float right = (O.x + R.width + (T.y - r.width * pivot.x)) / W;
    const float bottom = (O.y + R.height + (T.w - r.height * pivot.y) - R.height) / H;
    const float top = (O.y + R.height + (T.w - r.height * pivot.y)) / H;
    const uint32_t rotation = GetPackingRotation();
    for (SpriteVertex& vertex : AccessSharedData().vertices)
    {
        const Vector3f& p = vertex.pos;
        const float U = (p.x * T.x + T.y) / W, V = (p.y * T.z + T.w) / H;
        switch (rotation)
        {
        case 0:
            vertex.uv = Vector2f(U, V);
            break;
        case 1:
            // Mirrors U between the edges: with left 0.5 and right 0.75, a U of 0.5 becomes 0.75
            // and the reverse. Case 2 does the same for V, and case 3 does both, a half turn.
            vertex.uv = Vector2f(left + (right - U), V);
            break;
        case 2:
            vertex.uv = Vector2f(U, bottom + (top - V));
            break;
        case 3:
            vertex.uv = Vector2f(left + (right - U), bottom + (top - V));
            break;
        case 4:
            // A quarter turn: the vertex's y picks the texture column and its x the row.
            vertex.uv = Vector2f((p.y * T.x + T.y) / W, (p.x * T.z + T.w) / H);
            break;
        default:
            break; // an unknown packing leaves the uvs as they are
        }
    }
    uvUpdatePending = false;
}

// Positions are relative to the pivot, which lies o pixels from the rectangle's centre. With a
// 64-pixel-wide rectangle at x = 10, o.x = 32 and p = 100, x runs from (-32 - 32) / 100 = -0.64 to
// 0, and uvTransform's shift is 32 + 10 + 32 = 74, so -0.64 maps back to pixel 10.
void SpriteRenderData::GenerateQuadMesh(const Rectf& r, const Vector2f& o, float p)
{
    MakeDataUnique();
    const float a = r.width / 2.0f, b = r.height / 2.0f;
    uvTransform = Vector4f(p, a + r.x + o.x, p, b + r.y + o.y);
    SharedSpriteRenderData& shared = AccessSharedData();
    shared.vertices.resize_uninitialized(4);
    // The corners are top left, top right, bottom left, bottom right. The zero uvs are
    // placeholders until RefreshUVs runs.
    shared.vertices[0] = SpriteVertex{Vector3f((-a - o.x) / p, (b - o.y) / p, 0.0f), Vector2f(0, 0)};
    shared.vertices[1] = SpriteVertex{Vector3f((a - o.x) / p, (b - o.y) / p, 0.0f), Vector2f(0, 0)};
    shared.vertices[2] = SpriteVertex{Vector3f((-a - o.x) / p, (-b - o.y) / p, 0.0f), Vector2f(0, 0)};
    shared.vertices[3] = SpriteVertex{Vector3f((a - o.x) / p, (-b - o.y) / p, 0.0f), Vector2f(0, 0)};
    // Both triangles share the diagonal 1-2 and have the same winding, which
    // BuildOutlineFromMeshBoundary needs to chain their outer edges.
    static const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
    shared.indices.assign(kQuadIndices, kQuadIndices + 6);
}

void SpriteRenderData::GenerateTightMesh(const Rectf& spriteRect, const Vector2f& offset, uint32_t extrude,
                                         Rectf& resultRect, bool isPolygon, Polygon2D* outline,
                                         float pixelsPerUnit)
{
    // The generator is given pointers straight into the block's arrays, so the block must be
    // unshared first.
    MakeDataUnique();
    SharedSpriteRenderData& shared = AccessSharedData();
    SpriteOutlineOutputs outputs;
    outputs.outlines = outline;
    outputs.vertices = &shared.vertices;
    outputs.indices = &shared.indices;
    outputs.tightRect = &resultRect;
    outputs.uvTransform = &uvTransform;
    GenerateSpriteOutline(texture, spriteRect, offset, 0, true, extrude, isPolygon, pixelsPerUnit, -1.0f,
                          outputs);
}

template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    // Reading overwrites the arrays, so a shared block is split first; writing leaves it shared. A
    // sprite without a block gets an empty one either way, so both arrays are always present in
    // the stream.
    if constexpr (TransferFunction::IsReading())
        MakeDataUnique();
    SharedSpriteRenderData& shared = AccessSharedData();
    transfer.Transfer(shared.vertices, "vertices");
    transfer.Transfer(shared.indices, "indices");
    transfer.Align();
    SpriteRectField rect{textureRect};
    transfer.Transfer(rect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform", kSpriteVectorFlag);
}

// ---- sprite

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Sprite::~Sprite() = default;

template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    SpriteRectField rect{m_Rect};
    transfer.Transfer(rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border", kSpriteVectorFlag);
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
}
INSTANTIATE_OBJECT_TRANSFER(Sprite)

void Sprite::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // A stored scale that divides nothing sensibly would turn every position
    // into an infinity: the default stands in for it.
    if (!(m_PixelsToUnits > 0.0f) || !std::isfinite(m_PixelsToUnits))
    {
        ErrorStringObject("Sprite pixels per unit must be a positive number; the default of 100 is used.",
                          GetInstanceID());
        m_PixelsToUnits = kSpriteDefaultPixelsToUnits;
    }
    if (SharedSpriteRenderData* shared = m_RD.GetSharedData())
    {
        // The mesh must consist of whole triangles whose indices all name existing vertices: with
        // 4 vertices, an index of 4 fails. Two empty arrays pass.
        bool valid = shared->indices.size() % 3 == 0;
        for (uint64_t i = 0; valid && i < shared->indices.size(); ++i)
            valid = shared->indices[i] < shared->vertices.size();
        if (!valid)
        {
            ErrorStringObject(
                "Sprite mesh indices do not form triangles of its vertices; the mesh is dropped.",
                GetInstanceID());
            // This may replace the block, so the clearing below goes through AccessSharedData and
            // not through shared.
            m_RD.MakeDataUnique();
            m_RD.AccessSharedData().vertices.clear();
            m_RD.AccessSharedData().indices.clear();
        }
    }
    // Runs last, on the checked mesh. It is not forced, so uvs that are already up to date are
    // left alone.
    m_RD.RefreshUVs(false, GetPivotOfTextureRect(), m_Rect);
}

// Algebraically 0.5 + offset / size on each axis, since the rectangle's position cancels out. An
// offset of 16 pixels in a 64-wide rectangle gives 0.75.
Vector2f Sprite::GetPivotOfTextureRect() const
{
    const Rectf& t = m_RD.textureRect;
    return Vector2f((t.x + t.width * 0.5f + m_Offset.x - t.x) / t.width,
                    (t.y + t.height * 0.5f + m_Offset.y - t.y) / t.height);
}

void Sprite::CreateFromTexture(Texture2D* texture, const Rectf& rect, const Vector2f& pivot,
                               float pixelsPerUnit, uint32_t extrude, int meshType, const Vector4f& border,
                               bool isPolygon, Polygon2D* outline)
{
    // A polygon sprite gets the tight mesh whatever its size or pixels; for others all four
    // conditions must hold.
    const bool tight = (meshType == 1 && rect.width >= float(kSpriteMinimumTightSize) &&
                        rect.height >= float(kSpriteMinimumTightSize) && TextureKeepsPixels(texture)) ||
                       isPolygon;
    m_Rect = rect;
    // The pivot is stored as its distance from the centre in pixels: pivot 0.75 of a 64-wide
    // rectangle becomes 48 - 32 = 16.
    m_Offset.x = (rect.x + rect.width * pivot.x) - (rect.x + rect.width * 0.5f);
    m_Offset.y = (rect.y + rect.height * pivot.y) - (rect.y + rect.height * 0.5f);
    m_PixelsToUnits = pixelsPerUnit;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = isPolygon;
    // The texture must be set before the mesh is built, because GenerateTightMesh traces it from
    // this field.
    m_RD.texture = texture;
    if (tight)
    {
        Rectf result(0.0f, 0.0f, 0.0f, 0.0f);
        m_RD.GenerateTightMesh(m_Rect, m_Offset, m_Extrude, result, isPolygon, outline, m_PixelsToUnits);
        // The generator's rectangle is relative to m_Rect and is moved into texture coordinates
        // here: x = 4 inside a sprite at 100 becomes 104, and textureRectOffset below recovers the
        // 4.
        m_RD.textureRect = Rectf(result.x + m_Rect.x, result.y + m_Rect.y, result.width, result.height);
        m_RD.settingsRaw |= kSpriteMeshTight;
    }
    else
    {
        m_RD.GenerateQuadMesh(m_Rect, m_Offset, m_PixelsToUnits);
        m_RD.textureRect = m_Rect;
        // Here bit 6 follows the requested meshType, while the other settings bits are kept.
        m_RD.settingsRaw = (m_RD.settingsRaw & ~kSpriteMeshTight) | ((uint32_t(meshType) & 1u) << 6);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - m_Rect.x, m_RD.textureRect.y - m_Rect.y);
    // The new mesh has no valid uvs until RefreshUVs has run with a texture that resolves.
    m_RD.uvUpdatePending = true;
}

AABB Sprite::GetBounds(const Vector2f& e, bool flipX, bool flipY) const
{
    const float w = m_Rect.width, h = m_Rect.height, p = m_PixelsToUnits;
    const Vector2f& o = m_Offset;
    float left = (w / p) * -0.5f - o.x / p + e.x, right = (w / p) * 0.5f - o.x / p + e.x;
    float bottom = (h / p) * -0.5f - o.y / p + e.y, top = (h / p) * 0.5f - o.y / p + e.y;
    // The flip negates both edges and swaps them, so left stays below right: -1..0 becomes 0..1.
    // The extra offset is already included, so it is mirrored too. make_pair takes both values
    // before either is overwritten.
    if (flipX)
        std::tie(left, right) = std::make_pair(-right, -left);
    if (flipY)
        std::tie(bottom, top) = std::make_pair(-top, -bottom);
    return AABB(Vector3f((left + right) / 2.0f, (bottom + top) / 2.0f, 0.0f),
                Vector3f((right - left) / 2.0f, (top - bottom) / 2.0f, kSpriteBoundsDepth));
}

// The margins cut from m_Rect, in the order left, bottom, right, top: for a 64-wide rectangle with
// a texture rectangle 50 wide at offset 4, left is 4 and right is 64 - 54 = 10.
Vector4f Sprite::GetPadding() const
{
    const Rectf& R = m_RD.textureRect;
    const Vector2f& O = m_RD.textureRectOffset;
    return Vector4f(O.x, O.y, m_Rect.width - (O.x + R.width), m_Rect.height - (O.y + R.height));
}

Vector4f Sprite::GetOuterUV() const
{
    Texture2D* tex = m_RD.texture;
    if (tex == nullptr)
        return Vector4f(0, 0, 1, 1);
    const float iw = 1.0f / float(tex->GetGLWidth()), ih = 1.0f / float(tex->GetGLHeight());
    const Rectf& R = m_RD.textureRect;
    return Vector4f(R.x * iw, R.y * ih, (R.x + R.width) * iw, (R.y + R.height) * ih);
}

Vector4f Sprite::GetInnerUV() const
{
    Texture2D* tex = m_RD.texture;
    if (tex == nullptr)
        return Vector4f(0, 0, 1, 1);
    const float iw = 1.0f / float(tex->GetGLWidth()), ih = 1.0f / float(tex->GetGLHeight());
    const Rectf& R = m_RD.textureRect;
    const Vector2f& O = m_RD.textureRectOffset;
    const Rectf& r = m_Rect;
    const Vector4f& b = m_Border;
    // Borders are measured from m_Rect, so the margin already trimmed is taken off each. With
    // m_Rect at 100 and 64 wide, a texture rectangle at 104 and 50 wide, and side borders of 10
    // and 12, the inner edges are 104 + 10 - 4 = 110 and 154 - (12 - 10) = 152.
    return Vector4f((R.x + b.x - O.x) * iw, (R.y + b.y - O.y) * ih,
                    (R.x + R.width - (b.z - (r.width - (O.x + R.width)))) * iw,
                    (R.y + R.height - (b.w - (r.height - (O.y + R.height)))) * ih);
}

void Sprite::BuildPhysicsOutline(float alphaThreshold, bool holes, int extrude, Polygon2D& outline,
                                 float detail)
{
    // A polygon sprite's outline comes from its mesh, whose positions are already in local units,
    // so this branch neither scales nor uses the threshold, hole, extrude and detail arguments.
    if (m_IsPolygon)
    {
        outline.SetPathCount(1);
        // The extra reference keeps the block alive while its arrays are read; it must be released
        // on this path.
        SharedSpriteRenderData* shared = m_RD.AcquireSharedData();
        Polygon2D::Path& path = outline.GetPath(0);
        path.clear();
        if (shared != nullptr)
        {
            BuildOutlineFromMeshBoundary(shared->vertices.data(), shared->vertices.size(),
                                         shared->indices.data(), shared->indices.size(), path);
            ThreadSharedObject::Release(shared, kMemSprites);
        }
        return;
    }
    // The sign is tested before the cast, which would turn -1 into a huge extrude.
    const uint32_t usedExtrude = extrude < 0 ? m_Extrude : uint32_t(extrude);
    SpriteOutlineOutputs outputs;
    outputs.outlines = &outline;
    GenerateSpriteOutline(m_RD.texture, m_Rect, m_Offset, int(alphaThreshold), holes, usedExtrude, true,
                          m_PixelsToUnits, detail, outputs);
    // The traced points are in pixels: 50 pixels at 100 per unit become 0.5.
    const float scale = 1.0f / m_PixelsToUnits;
    for (int i = 0; i < outline.GetPathCount(); ++i)
        for (Vector2f& point : outline.GetPath(i))
            point *= scale;
}

// Only sets the flag; each sprite's uvs change at its next RefreshUVs, not here.
void Sprite::MarkAllForUVUpdate()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    FindObjectsOfType(kClassID, sprites, false);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RD.uvUpdatePending = true;
}

// For the quad indices 0,1,2, 2,1,3 the edge 1-2 is used twice and drops out. The others chain as
// 0-1, 1-3, 3-2, 2-0, which gives the path 0, 1, 3, 2.
void BuildOutlineFromMeshBoundary(const SpriteVertex* vertices, uint64_t vertexCount, const uint16_t* indices,
                                  uint64_t indexCount, dynamic_array<Vector2f>& path)
{
    path.clear();
    // Keyed by the unordered pair; each entry keeps the edge as first met.
    struct EdgeUse
    {
        uint16_t from, to;
        int count;
    };
    std::map<std::pair<uint16_t, uint16_t>, EdgeUse> edges;
    // An incomplete triangle at the end of the indices is ignored.
    for (uint64_t t = 0; t + 2 < indexCount; t += 3)
        for (int e = 0; e < 3; ++e)
        {
            uint16_t a = indices[t + uint64_t(e)], b = indices[t + uint64_t((e + 1) % 3)];
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            // A repeated edge finds the existing entry and keeps its first direction. New entries
            // start at 0 because the line below counts the first use as well.
            auto [it, inserted] = edges.try_emplace(key, EdgeUse{a, b, 0});
            ++it->second.count;
        }
    dynamic_array<EdgeUse> boundary(kMemTempAlloc);
    for (const auto& entry : edges)
        if (entry.second.count == 1)
            boundary.push_back(entry.second);
    // Moves the edge that starts where the previous one ends into place i. When a loop has closed
    // there is no match, and the edge already at i starts the next loop. The search follows stored
    // directions, so it relies on consistent winding; its cost grows with the square of the
    // boundary's length.
    for (uint64_t i = 1; i < boundary.size(); ++i)
        for (uint64_t j = i; j < boundary.size(); ++j)
            if (boundary[j].from == boundary[i - 1].to)
            {
                std::swap(boundary[i], boundary[j]);
                break;
            }
    // Each edge adds only its start, since its end is the start of the next edge in the loop.
    // Starts outside the vertex array are skipped.
    for (const EdgeUse& edge : boundary)
        if (edge.from < vertexCount)
            path.push_back(Vector2f(vertices[edge.from].pos.x, vertices[edge.from].pos.y));
}
