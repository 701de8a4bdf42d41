#include "runtime/gi/LightList.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/ColorSpaceConversion.h"

namespace
{
LightList* g_GlobalLights = nullptr;
HaloEntries* g_Halos = nullptr;
FlareEntries* g_Flares = nullptr;

// Flares come in from the camera's view on layers 1 and 2 besides the
// light's own.
constexpr uint32_t kFlareSecondLayerMask = 6;

bool IsShown(const LightNode& light)
{
    return light.record != nullptr && light.enabled && light.gameObject != nullptr &&
           light.gameObject->IsActive();
}

uint32_t LayerMaskOf(const LightNode& light)
{
    return 1u << (light.gameObject->GetLayer() & 31u);
}
} // namespace

LightList::LightList()
{
    m_Head.previous = &m_Head;
    m_Head.next = &m_Head;
}

LightList::~LightList()
{
    while (LightNode* light = First())
        Remove(*light);
}

void LightList::Add(LightNode& light)
{
    if (light.IsLinked())
    {
        light.previous->next = light.next;
        light.next->previous = light.previous;
        --m_Count;
    }
    light.previous = m_Head.previous;
    light.next = &m_Head;
    m_Head.previous->next = &light;
    m_Head.previous = &light;
    ++m_Count;
}

void LightList::Remove(LightNode& light)
{
    if (!light.IsLinked())
        return;
    light.previous->next = light.next;
    light.next->previous = light.previous;
    light.previous = light.next = nullptr;
    --m_Count;
}

void CreateGlobalLightList()
{
    if (g_GlobalLights == nullptr)
        g_GlobalLights = TavroNew<LightList>(kMemRenderer);
}

void DestroyGlobalLightList()
{
    TavroDelete(g_GlobalLights, kMemRenderer);
    g_GlobalLights = nullptr;
}

LightList* GetGlobalLightList()
{
    return g_GlobalLights;
}

float LightLuminance(const LightRecord& record)
{
    return record.intensity * (0.3f * record.color.r + 0.59f * record.color.g + 0.11f * record.color.b);
}

HaloEntries::~HaloEntries() = default;
FlareEntries::~FlareEntries() = default;

void SetHaloEntries(HaloEntries* halos)
{
    g_Halos = halos;
}

void SetFlareEntries(FlareEntries* flares)
{
    g_Flares = flares;
}

void UpdateHaloEntry(LightNode& light, float haloStrength)
{
    if (IsShown(light) && light.record->drawsHalo)
    {
        if (light.haloID == 0 && g_Halos != nullptr)
            light.haloID = g_Halos->Add(light);
        if (light.haloID == 0 || g_Halos == nullptr)
            return;
        const LightRecord& record = *light.record;
        const float scale = record.intensity * LinearToGammaSpace(haloStrength);
        const ColorRGBA color(ColorRGBAf(record.color.r * scale, record.color.g * scale,
                                         record.color.b * scale, record.color.a * scale));
        g_Halos->Update(light.haloID, record.position, color, haloStrength * record.range, LayerMaskOf(light),
                        light);
        return;
    }
    if (light.haloID != 0)
    {
        if (g_Halos != nullptr)
            g_Halos->Remove(light.haloID, light);
        light.haloID = 0;
    }
}

void UpdateFlareEntry(LightNode& light, float flareStrength, float flareFadeSpeed)
{
    if (IsShown(light) && g_Flares != nullptr && PPtr<Object>(light.record->flareID).Get() != nullptr)
    {
        if (light.flareID == -1)
            light.flareID = g_Flares->Add();
        const LightRecord& record = *light.record;
        const bool directional = record.type == kLightDirectional;
        const float intensity = record.intensity;
        g_Flares->Update(light.flareID, record.flareID, directional ? record.direction : record.position,
                         directional,
                         ColorRGBAf(record.color.r * intensity, record.color.g * intensity,
                                    record.color.b * intensity, record.color.a * intensity),
                         LayerMaskOf(light), kFlareSecondLayerMask, flareStrength, flareFadeSpeed);
        return;
    }
    if (light.flareID != -1)
    {
        if (g_Flares != nullptr)
            g_Flares->Remove(light.flareID);
        light.flareID = -1;
    }
}

void RefreshLightHalosAndFlares(bool halos, bool flares, float haloStrength, float flareStrength,
                                float flareFadeSpeed)
{
    if (g_GlobalLights == nullptr)
        return;
    for (LightNode* light = g_GlobalLights->First(); light != nullptr; light = g_GlobalLights->Next(*light))
    {
        if (halos)
            UpdateHaloEntry(*light, haloStrength);
        if (flares)
            UpdateFlareEntry(*light, flareStrength, flareFadeSpeed);
    }
}
