/*
 * Warms up a stored list of shader variants by drawing a dummy triangle with each of them. WarmUp
 * opens a frame if none is open, fills one small vertex chunk, then for each variant finds a pass,
 * puts the variant's keywords into the shared pass context, applies the pass and draws the chunk.
 * The context's keywords are saved before the loop and restored after it. The mark that warming up
 * has run is set at the start and cleared when the collection is read again.
 */
#include "runtime/shaders/ShaderVariantCollection.h"

#include <cstring>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/MeshVertexFormat.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/shaders/PassApply.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/ShaderRuntime.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/PassState.h"

IMPLEMENT_OBJECT_CLASS(ShaderVariantCollection, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ShaderVariantCollection)

namespace
{
// The dummy triangle: three zeroed vertices of every channel.
constexpr uint32_t kDummyVertexCount = 3;
constexpr uint32_t kDummyVertexStride = 60;

// Looked up at the first call and kept in a static for the rest of the process.
MeshVertexFormat& FullVertexFormat()
{
    static MeshVertexFormat* format =
        GetMeshVertexFormatManager().GetOrCreateVertexFormatForMask(kChannelMaskAll);
    return *format;
}

// The first normal pass of the given light mode in the first subshader
// within the global LOD limit that has a pass of that mode; null otherwise.
Tintforge::Pass* FindWarmUpPass(const Tintforge::ParsedShader& form, int32_t passType)
{
    const int32_t maximumLOD = Tintforge::GetGlobalMaximumLOD();
    for (Tintforge::SubShader* subShader : form.subShaders)
    {
        if (subShader == nullptr || subShader->lod > maximumLOD)
            continue;
        // The first pass with the light mode ends the search. If it is not a normal pass the
        // result is null, and neither later passes nor later subshaders are tried.
        for (Tintforge::Pass* pass : subShader->passes)
            if (pass != nullptr && pass->state.lightMode == passType)
                return pass->passType == Tintforge::kPassNormal ? pass : nullptr;
    }
    return nullptr;
}
} // namespace

ShaderVariantCollection::~ShaderVariantCollection() = default;

// The shader's entry is created on its first variant, and duplicates are kept. The warmed-up mark
// is left alone, so a variant added after WarmUp has run is not applied by a further call.
void ShaderVariantCollection::AddVariant(Shader* shader, const EngineString& keywords, int32_t passType)
{
    VariantInfo variant;
    variant.keywords = keywords;
    variant.passType = passType;
    m_Shaders[PPtr<Shader>(shader)].variants.push_back(variant);
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before the checks below, so a call that returns early, for an empty list or a missing
    // device, also counts as the one warm-up.
    m_WarmedUp = true;
    if (m_Shaders.empty())
        return;
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;

    // Inside an open frame the draws join it; only a frame begun here is ended here, on the early
    // return as well as at the end.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
    {
        device->BeginFrame();
        if (!device->IsReadyToRender())
        {
            device->EndFrame();
            return;
        }
    }

    DynamicVBOChunkHandle chunk;
    bool haveChunk = false;
    if (device->GetRenderer() != kGfxRendererNull)
    {
        DynamicVBO& vbo = device->GetDynamicVBO();
        if (vbo.GetChunk(kDummyVertexStride, kDummyVertexCount, 0, kPrimitiveTriangles, chunk) &&
            chunk.vertices != nullptr)
        {
            // Clears 60 * 3 = 180 bytes, the whole chunk. It is released with 3 vertices and 0
            // indices before the first draw, and then the same chunk serves every variant.
            std::memset(chunk.vertices, 0, size_t(kDummyVertexStride) * kDummyVertexCount);
            vbo.ReleaseChunk(chunk, kDummyVertexCount, 0);
            haveChunk = true;
        }
    }

    if (haveChunk)
    {
        GfxMatrixStateScope matrices(*device);
        LoadFullScreenOrthoMatrix(*device, -1.0f, 100.0f);
        PassApplyContext& context = GetPassApplyContext();
        // The context is shared, so without this copy whatever is drawn next would run with the
        // last variant's keywords.
        const ShaderKeywordSet savedKeywords = context.keywords;
        for (auto& entry : m_Shaders)
        {
            Shader* shader = entry.first.Get();
            Tintforge::ParsedShader* form = shader != nullptr ? shader->GetParsedForm() : nullptr;
            if (form == nullptr)
                continue;
            for (const VariantInfo& variant : entry.second.variants)
            {
                if (variant.passType < 0 || variant.passType >= kPassTypeCount)
                    continue;
                Tintforge::Pass* pass = FindWarmUpPass(*form, variant.passType);
                if (pass == nullptr)
                    continue;
                ShaderKeywordSet keywords;
                KeywordStringToSet(variant.keywords, keywords);
                context.keywords = keywords;
                const VertexChannelsInfo* channels =
                    Tintforge::ApplyPass(*pass, 0, form->defaultProperties, context, shader);
                if (channels == nullptr)
                    continue;
                // The declaration depends on the channels the applied pass reads, so it can only
                // be looked up after ApplyPass has returned them.
                VertexDeclaration* declaration =
                    FullVertexFormat().GetVertexDeclaration(channels->sourceMask, nullptr, device);
                device->GetDynamicVBO().DrawChunk(chunk, *channels, channels->sourceMask, declaration,
                                                  nullptr, 0);
            }
        }
        context.keywords = savedKeywords;
    }
    if (beganFrame)
        device->EndFrame();
}
