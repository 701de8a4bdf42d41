#include "runtime/gi/CubemapBlur.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "runtime/shaders/ScriptMapper.h"

const float kCubemapFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

namespace
{
FastPropertyName g_MainTex("_MainTex");
FastPropertyName g_Texel("_Texel");
FastPropertyName g_Level("_Level");
FastPropertyName g_Scale("_Scale");
FastPropertyName g_Radius("_Radius");
FastPropertyName g_TexA("_TexA");
FastPropertyName g_TexB("_TexB");
FastPropertyName g_Value("_value");

// Never saved, never shown, kept across scene loads.
constexpr int kUtilityMaterialHideFlags = 61;
constexpr int kFaceCount = 6;
constexpr uint32_t kFace5Bit = 1u << 5;
constexpr float kBlurScale = 1.0f;
constexpr float kBlurRadius = 3.0f;
// The gloss remap's sampled level at the 1×1 level, and the top of its
// search for the level pair the scaled roughness falls between.
constexpr float kGlossRemapLastLevel = 7.0f;
constexpr int kGlossRemapTopLevel = 8;

// A utility material, made from its shader on first use and kept; made again
// when something destroyed it, and moved to the shader the mapper finds now
// (a reloaded build). Null, unreported, when the shader is missing.
Material* GetUtilityMaterial(PPtr<Material>& slot, const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(EngineString(shaderName)) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = slot.Get();
    if (material == nullptr)
    {
        material = Material::CreateMaterial(shader, kUtilityMaterialHideFlags);
        slot = material;
    }
    else if (material->GetShader() != shader)
    {
        material->SetShader(shader);
    }
    return material;
}

PPtr<Material> g_BlendMaterial;
PPtr<Material> g_CopyMaterial;
PPtr<Material> g_BlurMaterial;

// The target's levels a call walks: halving from the width while the size
// stays above 0, and never past the levels the texture has.
int LevelCount(const RenderTexture& texture)
{
    int levels = 0;
    for (int size = texture.GetWidth(); size > 0; size >>= 1)
        ++levels;
    return std::min(levels, std::max(texture.CountMipmaps(), 1));
}

// A created cube render texture, or null with the caller's refusal logged.
RenderTexture* CreatedCubeTarget(RenderTexture* texture, const char* caller)
{
    if (texture == nullptr)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "%s: the cube map is null", caller);
        return nullptr;
    }
    if (texture->GetDimension() != kTexDimCube)
    {
        ReportMessageFormat(kLogModeError, texture->GetInstanceID(), __LINE__,
                            "%s: the render texture is not a cube map", caller);
        return nullptr;
    }
    RenderTexture* created = RenderTexture::EnsureCreated(texture);
    if (created == nullptr)
        ReportMessageFormat(kLogModeError, texture->GetInstanceID(), __LINE__,
                            "%s: the cube map could not be created", caller);
    return created;
}

// The draws of one blur call, each a step nearer than the last.
class BlurDraws
{
public:
    BlurDraws(GfxDevice& device, CubemapPassState& state, uint32_t faceMask)
        : m_Device(device), m_State(state), m_FaceMask(faceMask)
    {
    }

    // Every face of the mask at one level, the values set before each face
    // (the face draw empties them).
    template <class SetValues>
    void Level(Material& material, RenderTexture& target, int level, SetValues values)
    {
        m_State.Select(material);
        for (int face = 0; face < kFaceCount; ++face)
        {
            if ((m_FaceMask & (1u << face)) == 0)
                continue;
            values(m_State.GetProperties());
            DrawCubemapFace(m_Device, m_State, target, level, face, m_Depth);
            m_Depth -= kCubemapDrawDepthStep;
        }
    }

    // One level of source into the same level of destination.
    void Copy(Material& copy, RenderTexture& source, RenderTexture& destination, int level)
    {
        Level(copy, destination, level,
              [&](ShaderPropertySheet& sheet)
              {
                  sheet.SetTexture(g_MainTex.index, &source);
                  sheet.SetFloat(g_Level.index, false, float(level));
              });
    }

private:
    GfxDevice& m_Device;
    CubemapPassState& m_State;
    uint32_t m_FaceMask;
    float m_Depth = kCubemapFirstDrawDepth;
};
} // namespace

CubemapPassState::CubemapPassState(GfxDevice& device) : m_Device(device), m_Properties(kMemTempAlloc) {}

void CubemapPassState::Select(Material& material)
{
    if (m_Material == &material)
        return;
    m_Material = &material;
    m_Channels = material.SetPass(0, GetPassApplyContext());
    ++m_SelectCount;
}

void DrawCubemapFace(GfxDevice& device, CubemapPassState& state, RenderTexture& target, int mipLevel,
                     int face, float depth)
{
    RenderTexture::SetActive(&target, mipLevel, face);
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    if (caps.clearBeforeCoveringDraw || caps.clearAfterTargetSwitch)
    {
        const float red[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(kGfxClearAll, red, 1.0f, 0);
    }
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    device.ApplyPropertySheetCopy(state.GetProperties());
    state.GetProperties().Clear(true);

    const float(&corners)[4][3] = kCubemapFaceCorners[face];
    // The quad goes round (0, 0), (0, 1), (1, 1), (1, 0): corners 0, 3, 2, 1.
    const float positions[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const int cornerOf[4] = {0, 3, 2, 1};
    device.ImmediateBegin(kPrimitiveQuads, state.GetChannels());
    for (int i = 0; i < 4; ++i)
    {
        const float* direction = corners[cornerOf[i]];
        device.ImmediateTexCoordAll(direction[0], direction[1], direction[2]);
        device.ImmediateVertex(positions[i][0], positions[i][1], depth);
    }
    device.ImmediateEnd();
}

int CubemapBlend(Texture* a, Texture* b, RenderTexture* target, float blendFactor)
{
    Material* blend = GetUtilityMaterial(g_BlendMaterial, "Hidden/CubeBlend");
    if (blend == nullptr)
        return 0;
    GfxDevice* device = CurrentGfxDevice();
    RenderTexture* created = CreatedCubeTarget(target, "CubemapBlend");
    if (device == nullptr || created == nullptr)
        return 0;
    if (!std::isfinite(blendFactor))
    {
        ErrorStringObject("CubemapBlend: the blend factor is not a number; 0 is used",
                          target->GetInstanceID());
        blendFactor = 0.0f;
    }
    blend->SetTexture(g_TexA.index, a);
    blend->SetTexture(g_TexB.index, b);
    blend->SetFloat(g_Value.index, std::clamp(blendFactor, 0.0f, 1.0f));

    CubemapPassState state(*device);
    state.Select(*blend);
    const int levels = LevelCount(*created);
    for (int level = 0; level < levels; ++level)
        for (int face = 0; face < kFaceCount; ++face)
        {
            state.GetProperties().SetFloat(g_Level.index, false, float(level));
            DrawCubemapFace(*device, state, *created, level, face, kCubemapFirstDrawDepth);
        }
    RenderTexture::SetActive(nullptr);
    return 1;
}

float CubemapGlossRemapLevel(int size, int t)
{
    if ((size >> t) == 1)
        return kGlossRemapLastLevel;
    const float s = std::pow(float(t) / 6.0f, 1.9f) * 2.0f * float(size);
    // The largest k from the top down whose 2^k the scaled value reaches.
    // Below 1 (textures under 16 pixels) the search ends at 0 and the level
    // would fall under 0: the sharpest level is sampled.
    int k = kGlossRemapTopLevel;
    while (k > 0 && std::ldexp(1.0f, k) > s)
        --k;
    const float low = std::ldexp(1.0f, k);
    return std::max(0.0f, float(k - 1) + (s - low) / (2.0f * low - low));
}

int CubemapBlurMips(RenderTexture* a, RenderTexture* b, uint32_t flags, uint32_t faceMask, int firstBlurLevel,
                    int lastBlurLevel, bool remapForGloss)
{
    if (a == nullptr || b == nullptr)
    {
        ErrorString("CubemapBlurMips: the source or the scratch cube map is null");
        return -1;
    }
    Material* copy = GetUtilityMaterial(g_CopyMaterial, "Hidden/CubeCopy");
    Material* blur = GetUtilityMaterial(g_BlurMaterial, "Hidden/CubeBlur");
    if (copy == nullptr || blur == nullptr)
        return -1;
    GfxDevice* device = CurrentGfxDevice();
    RenderTexture* source = CreatedCubeTarget(a, "CubemapBlurMips");
    RenderTexture* scratch = CreatedCubeTarget(b, "CubemapBlurMips");
    if (device == nullptr || source == nullptr || scratch == nullptr)
        return -1;
    if (scratch->GetWidth() != source->GetWidth())
    {
        ErrorStringObject("CubemapBlurMips: the scratch cube map is not the size of the source",
                          b->GetInstanceID());
        return -1;
    }

    // 1. Point filtering while the levels are read one by one.
    source->SetFilterMode(kTexFilterNearest);
    scratch->SetFilterMode(kTexFilterNearest);
    GfxMatrixStateScope matrices(*device);
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();

    const int size = source->GetWidth();
    // Levels neither texture has are not drawn.
    const int levels = std::min(LevelCount(*source), LevelCount(*scratch));
    const bool distinct = source != scratch;
    CubemapPassState state(*device);
    BlurDraws draws(*device, state, faceMask);

    // 2. Odd levels blur A into B, even ones B into A.
    bool reachedLastLevel = false;
    float texel = size >= 2 ? 1.0f / float(size >> 1) : 1.0f;
    for (int i = 1; i < levels && (size >> i) > 0; ++i, texel *= 2.0f)
    {
        if (i > lastBlurLevel)
            continue;
        if (i < firstBlurLevel)
        {
            if (distinct && i == firstBlurLevel - 1 && (i & 1) != 0 && (flags & kCubemapBlurNoSeedCopy) == 0)
                draws.Copy(*copy, *source, *scratch, i);
        }
        else
        {
            RenderTexture& read = (i & 1) != 0 ? *source : *scratch;
            RenderTexture& write = (i & 1) != 0 ? *scratch : *source;
            draws.Level(*blur, write, i,
                        [&](ShaderPropertySheet& sheet)
                        {
                            sheet.SetTexture(g_MainTex.index, &read);
                            sheet.SetFloat(g_Texel.index, false, texel);
                            sheet.SetFloat(g_Scale.index, false, kBlurScale);
                            sheet.SetFloat(g_Radius.index, false, kBlurRadius);
                            sheet.SetFloat(g_Level.index, false, float(i - 1));
                        });
        }
        reachedLastLevel = (size >> i) == 1;
    }

    int result = 0;
    if (reachedLastLevel && remapForGloss)
    {
        // 3. B gets the whole chain, then A samples it at the gloss levels.
        for (int j = 0; j < levels; ++j)
            if (j < firstBlurLevel || (j & 1) == 0)
                draws.Copy(*copy, *source, *scratch, j);
        scratch->SetFilterMode(kTexFilterTrilinear);
        for (int t = 1; t < levels && (size >> t) >= 1; ++t)
        {
            const float level = CubemapGlossRemapLevel(size, t);
            draws.Level(*copy, *source, t,
                        [&](ShaderPropertySheet& sheet)
                        {
                            sheet.SetTexture(g_MainTex.index, scratch);
                            sheet.SetFloat(g_Level.index, false, level);
                        });
        }
        result = (faceMask & kFace5Bit) != 0 ? 1 : 0;
    }
    else if (distinct)
    {
        // 4. The odd levels come back from B. The chain is done when it
        // reached the 1×1 level, whichever texture that level was drawn in.
        for (int i = 1; i < levels && (size >> i) > 0; i += 2)
            if (i >= firstBlurLevel && i <= lastBlurLevel)
                draws.Copy(*copy, *scratch, *source, i);
        result = reachedLastLevel && (faceMask & kFace5Bit) != 0 ? 1 : 0;
    }

    // 5.
    RenderTexture::SetActive(nullptr);
    if (result != 0)
        source->SetFilterMode(kTexFilterTrilinear);
    if (beganFrame)
        device->EndFrame();
    return result;
}
