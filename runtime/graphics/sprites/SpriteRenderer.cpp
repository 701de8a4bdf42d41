/*
 * Sprites own no vertex buffer here: each draw copies their shared vertices and indices,
 * transformed and tinted, into the device's dynamic buffer. Render does this for one renderer on
 * the calling thread, while RenderMultiple splits a batch into records that WriteSpriteGeometryJob
 * fills as geometry jobs. Both paths take channel mask, stride and vertex declaration from the
 * same helpers, which must agree on one byte layout. References on the shared sprite data keep it
 * alive until a job has copied it. The component side keeps the bounds and the property block in
 * step with the sprite and the flips, and the default material is looked up again after each scene
 * replacement.
 */
#include "runtime/graphics/sprites/SpriteRenderer.h"

#include <cmath>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/graphics/sprites/SpriteRendererAnimationBinding.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
FastPropertyName g_SpriteMainTex("_MainTex");
FastPropertyName g_SpriteAlphaTex("_AlphaTex");
FastPropertyName g_SpriteMainTexTexelSize("_MainTex_TexelSize");

// Set by LoadDefaultSpriteMaterial and emptied by SpriteRendererClassCleanup; users must expect it
// to resolve to null.
PPtr<Material> g_DefaultSpriteMaterial;
// Stands in whenever no source is installed, so g_SpriteMaterialSource is never null and can be
// called without a check.
ISpriteMaterialSource g_NoSpriteMaterialSource;
ISpriteMaterialSource* g_SpriteMaterialSource = &g_NoSpriteMaterialSource;

constexpr const char* kDefaultSpriteMaterialName = "Sprites-Default.mat";
constexpr const char* kExternalAlphaKeyword = "ETC1_EXTERNAL_ALPHA";
// Batching bounds: sprites a job writes, records a draw holds, and the vertex
// count a draw stays below (16-bit indices).
constexpr int kSpritesPerJob = 64;
// The last record of a full draw takes a single sprite, so one draw holds at most 127 * 64 + 1 =
// 8129 sprites.
constexpr int kJobsPerBatchDraw = 128;
constexpr uint64_t kBatchDrawVertexLimit = 32768;
constexpr int kTextureDimension2D = 2;

// One sprite of a batch job: its arrays, its tint as bytes and where it goes
// in the world. A run of sprites of one block in a record holds one
// reference on it, taken by the run's first sprite and released by the job:
// sprites of a batch mostly share their block, and a reference a sprite
// would contend with the workers' releases on one cache line.
struct SpriteBatchItem
{
    SharedSpriteRenderData* data;
    uint32_t color;
    bool holdsReference;
    Matrix4x4f matrix;
};

// What one geometry job writes (label 2, freed by the job). The device fills
// the output record, which comes first.
struct SpriteBatchJob
{
    // Must stay the first member: the device is handed the address of this field, and the job
    // casts the pointer it receives back to the whole record.
    GeometryJobOutput output;
    ChannelMask channels;
    uint32_t baseVertex; // of its first sprite in the draw's chunk
    uint32_t vertexCount;
    uint32_t indexCount;
    int count;
    SpriteBatchItem items[kSpritesPerJob];
};

// Consumes its record: it copies each sprite behind the previous one, drops the references the
// record holds, then frees the record. Nothing else may touch the record once the job is
// scheduled.
void WriteSpriteGeometryJob(void* job)
{
    SpriteBatchJob* record = static_cast<SpriteBatchJob*>(job);
    uint8_t* vertices = static_cast<uint8_t*>(record->output.vertices);
    uint16_t* indices = record->output.indices;
    // Without output memory only the copying is skipped; the references and the record must still
    // be given back, or they would leak.
    const bool write = vertices != nullptr && indices != nullptr;
    // Indices are written relative to the whole draw, so each sprite's are offset by the vertices
    // before it. A draw stays below 32768 vertices, so the narrowing to 16 bits loses nothing.
    uint32_t base = record->baseVertex;
    for (int s = 0; s < record->count; ++s)
    {
        const SpriteBatchItem& item = record->items[s];
        const SharedSpriteRenderData& data = *item.data;
        if (write)
            WriteSpriteBatchVertices(vertices, indices, record->channels, item.matrix, data.vertices.data(),
                                     int(data.vertices.size()), data.indices.data(), int(data.indices.size()),
                                     item.color, uint16_t(base));
        base += uint32_t(data.vertices.size());
    }
    // Releasing waits until every sprite is written. In a run of sprites sharing one block only
    // the first holds the reference, so dropping it inside the loop above could free data the rest
    // of the run still reads.
    for (int s = 0; s < record->count; ++s)
        if (record->items[s].holdsReference)
            ThreadSharedObject::Release(record->items[s].data, kMemSprites);
    TAVRO_FREE(kMemTempJobAlloc, record);
}

// Offsets are packed by hand and must match GetSpriteVertexStride. Position takes 12 bytes, normal
// 12, colour 4, uv 8 and tangent 16: without normals the colour sits at 12 and the uv at 16,
// ending at 24; with normals they move to 24 and 28, ending at 36.
VertexChannelsLayout SpriteVertexLayout(ChannelMask channels)
{
    VertexChannelsLayout layout = {};
    const bool normals = (channels & kChannelMaskNormal) != 0;
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    if (normals)
        layout.channels[kVertexChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, uint8_t(normals ? 24 : 12), kChannelFormatColor, 4};
    layout.channels[kVertexChannelTexCoord0] =
        ChannelInfo{0, uint8_t(normals ? 28 : 16), kChannelFormatFloat, 2};
    // Offset 36 is right only when normals are present too, which GetSpriteChannelMask guarantees
    // by dropping a lone tangent.
    if ((channels & kChannelMaskTangent) != 0)
        layout.channels[kVertexChannelTangent] = ChannelInfo{0, 36, kChannelFormatFloat, 4};
    return layout;
}

// The sRGB to linear curve: a straight segment near black, then a power curve, so 0.5 becomes
// about 0.214. Exactly 1 is returned untouched, and values above 1 follow a plain 2.2 power.
float SpriteLinearChannel(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

// One sprite in a chunk of its own, through the matrix; the device's world
// matrix is the caller's.
void DrawSpriteAlone(GfxDevice& device, const SharedSpriteRenderData& data, const Matrix4x4f& matrix,
                     uint32_t color, ChannelMask spriteChannels, const VertexChannelBindings& channels,
                     ShaderPropertySheet* sheet)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t vertexCount = uint32_t(data.vertices.size()), indexCount = uint32_t(data.indices.size());
    DynamicVBOChunkHandle chunk;
    // When the buffer has no room the sprite is left out of this draw; nothing has been written or
    // bound yet, so there is nothing to undo.
    if (!vbo.GetChunk(uint32_t(GetSpriteVertexStride(spriteChannels)), vertexCount, indexCount,
                      kPrimitiveTriangles, chunk) ||
        chunk.vertices == nullptr || chunk.indices == nullptr)
        return;
    uint8_t* vertices = static_cast<uint8_t*>(chunk.vertices);
    uint16_t* indices = chunk.indices;
    WriteSpriteBatchVertices(vertices, indices, spriteChannels, matrix, data.vertices.data(),
                             int(vertexCount), data.indices.data(), int(indexCount), color, 0);
    // The chunk is given back with its final counts before it is drawn; its memory must not be
    // written after this.
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    if (sheet != nullptr)
        device.ApplyPropertySheetShared(sheet);
    VertexDeclaration* declaration = device.GetVertexDeclaration(SpriteVertexLayout(spriteChannels));
    vbo.DrawChunk(chunk, channels, spriteChannels, declaration, nullptr, 0);
}

// Mirrors about the sprite's own origin: with flipX the local point (2, 3) goes to (-2, 3).
// Elements 0 and 5 are the x and y scale on the diagonal.
Matrix4x4f FlipMatrix(bool flipX, bool flipY)
{
    Matrix4x4f m = Matrix4x4f::identity;
    if (flipX)
        m[0] = -1.0f;
    if (flipY)
        m[5] = -1.0f;
    return m;
}

// The world matrix with its first two columns negated for the flips.
Matrix4x4f FlippedWorldMatrix(const Matrix4x4f& world, bool flipX, bool flipY)
{
    // Negating a column equals multiplying by FlipMatrix on the right, so the mirroring happens in
    // the sprite's local space, before its rotation and translation.
    Matrix4x4f m = world;
    for (int row = 0; row < 4; ++row)
    {
        if (flipX)
            m[row] = -m[row];
        if (flipY)
            m[4 + row] = -m[4 + row];
    }
    return m;
}

// The type check is what makes the downcast valid; null and other kinds of renderer give null, and
// RenderMultiple skips them.
SpriteRenderer* AsSpriteRenderer(BaseRenderer* renderer)
{
    if (renderer == nullptr || renderer->GetRendererType() != kRendererSprite)
        return nullptr;
    return static_cast<SpriteRenderer*>(static_cast<Renderer*>(renderer));
}
} // namespace

IMPLEMENT_OBJECT_CLASS(SpriteRenderer, &SpriteRendererClassInitialize, nullptr, &SpriteRendererClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

void SpriteRendererClassInitialize()
{
    // From here on the default material is looked up after each scene replacement;
    // SpriteRendererClassCleanup must undo both registrations.
    GlobalCallbacks::Get().afterSceneReplacement.Register(&LoadDefaultSpriteMaterial);
    RegisterSpriteRendererAnimationBinding();
}

// Undoes SpriteRendererClassInitialize in reverse order, then empties the material reference so
// that it does not outlive the class.
void SpriteRendererClassCleanup()
{
    UnregisterSpriteRendererAnimationBinding();
    GlobalCallbacks::Get().afterSceneReplacement.Unregister(&LoadDefaultSpriteMaterial);
    g_DefaultSpriteMaterial = PPtr<Material>();
}

// Keeps the bare pointer without owning it, so the source must live until it is replaced; null
// puts the empty source back. The material already found stays until the next
// LoadDefaultSpriteMaterial.
void SetSpriteMaterialSource(ISpriteMaterialSource* source)
{
    g_SpriteMaterialSource = source != nullptr ? source : &g_NoSpriteMaterialSource;
}

void LoadDefaultSpriteMaterial()
{
    g_DefaultSpriteMaterial = g_SpriteMaterialSource->FindBuiltinMaterial(kDefaultSpriteMaterialName);
}

Material* GetDefaultSpriteMaterial()
{
    return g_DefaultSpriteMaterial.Get();
}

// Other requested channels are dropped, and position, colour and uv are added even when not
// requested. A request for a tangent alone therefore ends up as the plain 24-byte format.
ChannelMask GetSpriteChannelMask(ChannelMask requested)
{
    ChannelMask mask = (requested & (kChannelMaskNormal | kChannelMaskTangent)) | kChannelMaskPosition |
                       kChannelMaskColor | kChannelMaskTexCoord0;
    // The writer puts tangents only beside normals; so do stride and declaration.
    if ((mask & kChannelMaskNormal) == 0)
        mask &= ~kChannelMaskTangent;
    return mask;
}

// Expects a mask from GetSpriteChannelMask. The sizes are the end offsets of SpriteVertexLayout,
// so a change to one needs the same change to the other.
int GetSpriteVertexStride(ChannelMask spriteChannels)
{
    if ((spriteChannels & kChannelMaskNormal) == 0)
        return 24;
    return (spriteChannels & kChannelMaskTangent) != 0 ? 52 : 36;
}

// Converts once per sprite on the calling thread, so the jobs only copy the finished bytes. Alpha
// is never converted, as it is not a colour intensity.
uint32_t ConvertSpriteColor(const ColorRGBAf& color)
{
    ColorRGBAf c = color;
    if (GetActiveColorSpace() == ActiveColorSpace::kLinear)
    {
        c.r = SpriteLinearChannel(c.r);
        c.g = SpriteLinearChannel(c.g);
        c.b = SpriteLinearChannel(c.b);
    }
    return ColorRGBA(c).ToUInt32();
}

// Without a texture the sheet gets texture 0 and a zero texel size, which overwrites what an
// earlier sprite left there. The texel size vector holds the size of one texel in x and y, and the
// data width and height in z and w.
void SetSpriteProperties(ShaderPropertySheet& sheet, const SpriteRenderData& renderData)
{
    sheet.ReserveProperties(3);
    Texture2D* texture = renderData.texture;
    sheet.SetTextureByID(g_SpriteMainTex.index, texture != nullptr ? texture->GetTextureID() : 0,
                         kTextureDimension2D);
    Vector4f texelSize(0, 0, 0, 0);
    if (texture != nullptr)
        texelSize = Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                             float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    sheet.SetVector(g_SpriteMainTexTexelSize.index, texelSize, false);
    if (Texture2D* alpha = renderData.alphaTexture)
        sheet.SetTextureByID(g_SpriteAlphaTex.index, alpha->GetTextureID(), kTextureDimension2D);
}

// ---- the component

SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererSprite)
{
    // Set after the base constructor has run, so these replace whatever Renderer chose for its own
    // defaults.
    m_CastShadows = 0;
    m_ReceiveShadows = 0;
    m_ReflectionProbeUsage = 0;
    m_LightProbeUsage = 0;
}

SpriteRenderer::~SpriteRenderer() = default;

// The names and their order shape the serialized data, so reordering or renaming them affects what
// was saved before. The alignment belongs between the colour and the one-byte flips.
template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
}
INSTANTIATE_OBJECT_TRANSFER(SpriteRenderer)

void SpriteRenderer::OnLoaded(int awakeMode)
{
    // Loading writes the fields directly and bypasses the setters, so the work of SetSprite and
    // the flip setters is done here for all of them at once.
    Super::OnLoaded(awakeMode);
    MarkBoundsDirty();
    RefreshSpriteProperties();
}

void SpriteRenderer::ResetMaterials()
{
    // A sprite renderer draws with slot 0 only; Render refuses higher ones. The slot gets the
    // default material only if that resolves to a live object, otherwise 0.
    SetMaterialCount(1);
    SetMaterialAt(g_DefaultSpriteMaterial.GetInstanceID() != 0 && g_DefaultSpriteMaterial.Get() != nullptr
                      ? g_DefaultSpriteMaterial.GetInstanceID()
                      : 0,
                  0);
}

// Compares instance IDs, so setting the same sprite again does nothing; if that sprite's textures
// changed in place, RefreshSpriteProperties has to be called directly.
void SpriteRenderer::SetSprite(int32_t spriteInstanceID)
{
    if (spriteInstanceID == m_Sprite.GetInstanceID())
        return;
    m_Sprite = PPtr<Sprite>(spriteInstanceID);
    MarkBoundsDirty();
    RefreshSpriteProperties();
}

void SpriteRenderer::SetFlipX(bool flip)
{
    // The bounds depend on the flips, because UpdateLocalAABB passes them to the sprite. A sprite
    // that is not centred on its origin covers a different area once mirrored.
    m_FlipX = flip;
    MarkBoundsDirty();
}

void SpriteRenderer::SetFlipY(bool flip)
{
    m_FlipY = flip;
    MarkBoundsDirty();
}

// Reports only data with at least one vertex and one index. RenderMultiple relies on this: every
// sprite it accepts raises the vertex total, so a total of zero means the draw is still empty.
SharedSpriteRenderData* SpriteRenderer::GetDrawableSpriteData() const
{
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
        return nullptr;
    SharedSpriteRenderData* shared = sprite->GetRenderData().GetSharedData();
    if (shared == nullptr || shared->vertices.empty() || shared->indices.empty())
        return nullptr;
    return shared;
}

// Each non-null result must be matched by one ThreadSharedObject::Release, as Render does after
// drawing.
SharedSpriteRenderData* SpriteRenderer::AcquireSpriteData() const
{
    SharedSpriteRenderData* shared = GetDrawableSpriteData();
    if (shared != nullptr)
        shared->AddRef();
    return shared;
}

void SpriteRenderer::RefreshSpriteProperties()
{
    Sprite* sprite = m_Sprite;
    // With no sprite the property block keeps its earlier values; they are not drawn, since
    // GetDrawableSpriteData returns null as well.
    if (sprite == nullptr)
        return;
    ShaderPropertySheet& sheet = GetWritablePropertyBlock();
    SetSpriteProperties(sheet, sprite->GetRenderData());
    // The hash covers the block's contents, so it has to be computed after the properties are
    // written.
    sheet.ComputeHash();
    // The keyword belongs to the material asset, so every renderer sharing it sees the change.
    const bool externalAlpha = sprite->GetRenderData().alphaTexture.Get() != nullptr;
    for (int slot = 0; slot < GetMaterialCount(); ++slot)
        if (Material* material = PPtr<Material>(GetMaterial(slot).instanceID).Get())
        {
            if (externalAlpha)
                material->EnableKeyword(kExternalAlphaKeyword);
            else
                material->DisableKeyword(kExternalAlphaKeyword);
        }
}

// Without a sprite the box shrinks to a point at the local origin.
void SpriteRenderer::UpdateLocalAABB()
{
    if (Sprite* sprite = m_Sprite)
        m_LocalAABB = sprite->GetBounds(Vector2f(0, 0), m_FlipX, m_FlipY);
    else
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// The order matters: the world box is built from the local box and the world matrix, so both are
// brought up to date first. The world box itself is recomputed on every call, even when neither
// flag is set.
void SpriteRenderer::UpdateTransformInfo()
{
    Transform* transform = GetBoundsTransform();
    if (m_TransformDirty)
    {
        if (transform != nullptr)
        {
            // Always "non-uniform scale", never mirrored: sprites keep their
            // front face under a mirroring transform.
            uint32_t type = transform->GetWorldMatrixCached(m_WorldMatrix);
            // Replaces the low three bits with 2 and keeps the rest: a type of 13 (8 + 5) becomes
            // 10 (8 + 2).
            m_TransformType = int32_t((type & ~7u) | 2u);
        }
        else
        {
            m_WorldMatrix = Matrix4x4f::identity;
            m_TransformType = 0;
        }
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    AABBThroughMatrixByCorners(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}

void SpriteRenderer::Render(int subsetIndex, const VertexChannelBindings* channels)
{
    if (subsetIndex >= 1)
    {
        GameObject* gameObject = GetGameObjectPtr();
        WarningFormat(
            "%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset "
            "the SpriteRenderer's material list.",
            gameObject != nullptr ? gameObject->GetName() : "");
        return;
    }
    if (channels == nullptr || !GfxDeviceExists())
        return;
    // The reference keeps the block alive for the whole draw and is released on the only path that
    // follows.
    SharedSpriteRenderData* data = AcquireSpriteData();
    if (data == nullptr)
        return;
    const ChannelMask spriteChannels = GetSpriteChannelMask(channels->sourceMask);
    // Only the flips go into the vertices here; the world transform is applied by the device from
    // the matrix the caller has set.
    DrawSpriteAlone(GetGfxDevice(), *data, FlipMatrix(m_FlipX, m_FlipY), ConvertSpriteColor(m_Color),
                    spriteChannels, *channels, m_CustomProperties);
    ThreadSharedObject::Release(data, kMemSprites);
}

// Cuts the batch into as many draws as the vertex and record limits require, keeping the entries
// in order. Each pass of the outer loop skips, draws or records at least one entry, so it always
// ends.
void SpriteRenderer::RenderMultiple(const RenderBatch& batch, const VertexChannelBindings* channels)
{
    if (batch.count <= 0 || channels == nullptr || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    // Batched vertices are written in world space.
    device.SetWorldMatrix(Matrix4x4f::identity);
    const ChannelMask spriteChannels = GetSpriteChannelMask(channels->sourceMask);
    const uint32_t stride = uint32_t(GetSpriteVertexStride(spriteChannels));
    VertexDeclaration* declaration = device.GetVertexDeclaration(SpriteVertexLayout(spriteChannels));
    // The first entry's properties are applied to every draw of the batch, so entries batched
    // together must agree on their textures and other properties.
    ShaderPropertySheet* firstSheet =
        batch.entries[0].renderer != nullptr ? batch.entries[0].renderer->GetCustomProperties() : nullptr;
    // One array serves all draws of the batch; the record limit below keeps jobCount within its
    // size.
    GeometryJobData* jobs = static_cast<GeometryJobData*>(
        TAVRO_MALLOC(kMemTempAlloc, sizeof(GeometryJobData) * kJobsPerBatchDraw));

    int e = 0;
    while (e < batch.count)
    {
        const uint32_t handle = device.AllocateGeometryJobHandle();
        int jobCount = 0;
        SpriteBatchJob* open = nullptr;
        uint64_t groupVertices = 0;
        // Describes the open record to the device and clears open, so the next sprite starts a new
        // record. The counts must be final by now, because they set how much buffer space the job
        // gets.
        auto closeRecord = [&]()
        {
            GeometryJobData& job = jobs[jobCount++];
            job = GeometryJobData();
            job.handle = handle;
            job.output = &open->output;
            job.dynamicVBO = GeometryJobData::DynamicVBOPart{stride, open->vertexCount, open->indexCount};
            open = nullptr;
        };
        for (; e < batch.count; ++e)
        {
            // Entries without drawable data are passed over and use neither vertices nor a place
            // in a record.
            const RenderBatchEntry& entry = batch.entries[e];
            SpriteRenderer* renderer = AsSpriteRenderer(entry.renderer);
            SharedSpriteRenderData* data = renderer != nullptr ? renderer->GetDrawableSpriteData() : nullptr;
            if (data == nullptr)
                continue;
            const uint64_t vertexCount = data->vertices.size();
            // The total is kept in 64 bits, so even a huge sprite cannot wrap it past this test.
            // With 32760 vertices collected, a sprite of 7 still fits (32767), while one of 8
            // closes the draw.
            if (groupVertices + vertexCount >= kBatchDrawVertexLimit)
            {
                if (groupVertices == 0)
                {
                    // A sprite that fills a draw on its own is drawn on its own.
                    DrawSpriteAlone(
                        device, *data,
                        FlippedWorldMatrix(entry.worldMatrix, renderer->m_FlipX, renderer->m_FlipY),
                        ConvertSpriteColor(renderer->m_Color), spriteChannels, *channels, firstSheet);
                    ++e;
                }
                // If the draw already holds sprites, e has not moved, so this sprite becomes the
                // first of the next draw.
                break;
            }
            if (open == nullptr)
            {
                open = static_cast<SpriteBatchJob*>(TAVRO_MALLOC(kMemTempJobAlloc, sizeof(SpriteBatchJob)));
                open->output = GeometryJobOutput();
                open->channels = spriteChannels;
                // Vertices of the records before this one: with sprites of four vertices a full
                // record holds 256, so the second record starts at 256 and the third at 512.
                open->baseVertex = uint32_t(groupVertices);
                open->vertexCount = 0;
                open->indexCount = 0;
                open->count = 0;
            }
            SpriteBatchItem& item = open->items[open->count];
            // Compares with the previous item of the same record only, so it must run before count
            // grows. Blocks A, A, B, A take three references: on the first A, on B and on the last
            // A. A new record starts again with its own, since each job releases independently.
            item.holdsReference = open->count == 0 || open->items[open->count - 1].data != data;
            if (item.holdsReference)
                data->AddRef();
            ++open->count;
            item.data = data;
            item.color = ConvertSpriteColor(renderer->m_Color);
            // Batched sprites carry their full world transform in the vertices, because they share
            // one draw and the device's world matrix is identity.
            item.matrix = FlippedWorldMatrix(entry.worldMatrix, renderer->m_FlipX, renderer->m_FlipY);
            open->vertexCount += uint32_t(vertexCount);
            open->indexCount += uint32_t(data->indices.size());
            groupVertices += vertexCount;
            if (open->count == kSpritesPerJob)
                closeRecord();
            else if (jobCount == kJobsPerBatchDraw - 1)
            {
                // The last record of a draw takes one sprite.
                ++e;
                break;
            }
        }
        // Closes a partly filled record, whether the loop ended by limit or by running out of
        // entries.
        if (open != nullptr)
            closeRecord();
        // Happens when the remaining entries had nothing to draw, or when an oversized sprite was
        // just drawn alone.
        if (jobCount == 0)
        {
            // Nothing to schedule: the handle goes back at once.
            device.EndGeometryJob(handle);
            continue;
        }
        DynamicVBOChunkHandle chunk;
        // From here the records belong to the jobs, which free them; this function keeps only the
        // array that describes them.
        device.ScheduleDynamicVBOGeometryJobs(&WriteSpriteGeometryJob, jobs, jobCount, kPrimitiveTriangles,
                                              &chunk);
        device.EndGeometryJob(handle);
        if (firstSheet != nullptr)
            device.ApplyPropertySheetShared(firstSheet);
        // Without buffer memory the draw is skipped, but the scheduled jobs still release their
        // references and records.
        if (chunk.vertices != nullptr)
            device.GetDynamicVBO().DrawChunk(chunk, *channels, spriteChannels, declaration, nullptr, 0);
    }
    TAVRO_FREE(kMemTempAlloc, jobs);
}
