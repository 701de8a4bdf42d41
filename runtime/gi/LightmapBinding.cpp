/*
 * Picks the lightmap shader variant for one renderer and binds the textures that variant samples.
 * Keyword ids, texture slots and property names are looked up once, on first use, and then kept in
 * function statics. A bind works from the renderer's two indices and the lightmaps mode, while the
 * decode vectors go separately into the global property sheet.
 */
#include "runtime/gi/LightmapBinding.h"

#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/ShaderTextureSlot.h"

namespace
{
struct LightmapKeywords
{
    int32_t dirOff = ShaderKeywordMap::Create("DIRLIGHTMAP_OFF");
    int32_t dirCombined = ShaderKeywordMap::Create("DIRLIGHTMAP_COMBINED");
    int32_t dirSeparate = ShaderKeywordMap::Create("DIRLIGHTMAP_SEPARATE");
    int32_t lightmapOff = ShaderKeywordMap::Create("LIGHTMAP_OFF");
    int32_t lightmapOn = ShaderKeywordMap::Create("LIGHTMAP_ON");
    int32_t dynamicOff = ShaderKeywordMap::Create("DYNAMICLIGHTMAP_OFF");
    int32_t dynamicOn = ShaderKeywordMap::Create("DYNAMICLIGHTMAP_ON");
};

const LightmapKeywords& Keywords()
{
    // Built at the first call, not during static initialization, so the keyword map need not be
    // ready before main.
    static const LightmapKeywords keywords;
    return keywords;
}

// A built-in texture slot with the property name it answers to.
struct LightmapSlot
{
    int index = -1;
    int32_t name = -1;
    explicit LightmapSlot(const char* slotName)
    {
        FindBuiltinTexture(slotName, &index);
        FastPropertyName::Init(name, slotName);
    }
};

void Bind(GfxDevice& device, const LightmapSlot& slot, TextureID texture)
{
    // A negative index means the name has no built-in slot, and the bind is skipped.
    if (slot.index >= 0)
        ShaderTextureSlot::Assign(DeviceBuiltinTextureSlot(device, slot.index), texture, kTexDim2D,
                                  slot.name);
}

int32_t PropertyName(const char* name)
{
    int32_t id = -1;
    FastPropertyName::Init(id, name);
    return id;
}
} // namespace

void BindRendererLightmaps(GfxDevice& device, const LightmapSettings& settings, uint16_t staticIndex,
                           uint16_t realtimeIndex, ShaderKeywordSet& keywords)
{
    static const LightmapSlot lightmap("tavro_Lightmap"), indirect("tavro_LightmapInd"),
        dynamicLightmap("tavro_DynamicLightmap"), directionality("tavro_DynamicDirectionality"),
        normal("tavro_DynamicNormal");
    const LightmapKeywords& k = Keywords();
    const int32_t mode = settings.GetLightmapsMode();

    // The set may still hold an earlier renderer's choice, so a group is cleared before one
    // keyword of it is enabled.
    keywords.Disable(k.dirOff);
    keywords.Disable(k.dirCombined);
    keywords.Disable(k.dirSeparate);
    // Directional data needs a lightmap from at least one source. With static index 0xFFFE,
    // realtime index 3 and mode 1 this test fails, and the combined keyword is chosen below.
    if (staticIndex >= kLightmapIndexNoneStatic && realtimeIndex == kLightmapIndexNone)
        keywords.Enable(k.dirOff);
    else
        keywords.Enable(mode == 1 ? k.dirCombined : mode == 2 ? k.dirSeparate : k.dirOff);

    keywords.Disable(k.lightmapOff);
    keywords.Disable(k.lightmapOn);
    // Both reserved values, 0xFFFE and 0xFFFF, count as having no baked lightmap.
    if (staticIndex >= kLightmapIndexNoneStatic)
    {
        keywords.Enable(k.lightmapOff);
    }
    else
    {
        keywords.Enable(k.lightmapOn);
        const LightmapTextureIDs& ids = settings.GetLightmapTextureIDs(staticIndex);
        Bind(device, lightmap, ids.lightmap);
        Bind(device, indirect, ids.indirectLightmap);
    }

    keywords.Disable(k.dynamicOff);
    keywords.Disable(k.dynamicOn);
    if (realtimeIndex == kLightmapIndexNone)
    {
        keywords.Enable(k.dynamicOff);
        // The realtime slots keep whatever was bound before; the off keyword is what marks them as
        // unused.
        return;
    }
    keywords.Enable(k.dynamicOn);
    const RealtimeLightmapTextureIDs& ids = settings.GetRealtimeLightmapTextureIDs(realtimeIndex);
    Bind(device, dynamicLightmap, ids.lightmap);
    if (mode != 0)
        Bind(device, directionality, ids.directionality);
    if (mode == 2)
        Bind(device, normal, ids.normal);
}

void SetLightmapDecodeGlobals(const LightmapSettings& settings, ShaderPropertySheet& globals)
{
    static const int32_t baked = PropertyName("tavro_Lightmap_HDR");
    static const int32_t realtime = PropertyName("tavro_DynamicLightmap_HDR");
    globals.SetVector(baked, settings.GetLightmapDecodeValues(), false);
    globals.SetVector(realtime, GetDynamicLightmapDecodeValues(), false);
}
