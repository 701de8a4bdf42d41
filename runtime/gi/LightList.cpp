/*
 * Keeps the global list of lights and passes their halos and flares on to the managers that hold
 * them. The list is a ring through the nodes themselves, so adding and removing allocate nothing,
 * and a null next pointer marks a node outside it. RefreshLightHalosAndFlares walks the ring and
 * hands the lights to the two update functions, which create, update or delete an entry and
 * remember its ID in the node.
 */
#include "runtime/gi/LightList.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/effects/FlareManager.h"
#include "runtime/graphics/effects/HaloManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/ColorSpaceConversion.h"

namespace
{
LightList* g_GlobalLights = nullptr;

// Flares come in from the camera's view on layers 1 and 2 besides the
// light's own.
constexpr uint32_t kFlareSecondLayerMask = 6;

// Both update functions dereference record and gameObject without another test once this returns
// true.
bool IsShown(const LightNode& light)
{
    return light.record != nullptr && light.enabled && light.gameObject != nullptr &&
           light.gameObject->IsActive();
}

// Needs a game object, so it is called only after IsShown. The mask keeps the shift below 32:
// layer 5 gives 32, and a layer of 33 would wrap to bit 1.
uint32_t LayerMaskOf(const LightNode& light)
{
    return 1u << (light.gameObject->GetLayer() & 31u);
}
} // namespace

LightList::LightList()
{
    // An empty list is the head pointing at itself, so linking and unlinking need no case for the
    // first or last light.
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
    // Unlinking comes before the tail is read: for the last light m_Head.previous is the light
    // itself, which would then be linked to itself. Adding A again to A, B, C gives B, C, A, and
    // the count goes 3, 2, 3.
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
    // Null links make IsLinked false, so a second Remove does nothing, and the destructor's loop
    // leaves no node pointing at the dead head.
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
    // The weights add up to 1, so a white light's luminance is its intensity; intensity 2 with
    // colour (1, 0.5, 0) gives 1.19.
    return record.intensity * (0.3f * record.color.r + 0.59f * record.color.g + 0.11f * record.color.b);
}

void UpdateHaloEntry(LightNode& light, float haloStrength)
{
    HaloManager* halos = GetHaloManager();
    if (IsShown(light) && light.record->drawsHalo)
    {
        if (light.haloID == 0 && halos != nullptr)
            light.haloID = halos->AddHalo();
        // Without a manager, or when AddHalo gave 0, the light stays without an update and the
        // next call tries again.
        if (light.haloID == 0 || halos == nullptr)
            return;
        const LightRecord& record = *light.record;
        const float scale = record.intensity * LinearToGammaSpace(haloStrength);
        const ColorRGBA color(ColorRGBAf(record.color.r * scale, record.color.g * scale,
                                         record.color.b * scale, record.color.a * scale));
        halos->UpdateHalo(light.haloID, record.position, color, LayerMaskOf(light), light.instanceID,
                          haloStrength * record.range);
        return;
    }
    if (light.haloID != 0)
    {
        if (halos != nullptr)
            halos->DeleteHalo(light.haloID, light.instanceID);
        light.haloID = 0;
    }
}

void UpdateFlareEntry(LightNode& light, float flareStrength, float flareFadeSpeed)
{
    if (IsShown(light) && PPtr<Object>(light.record->flareID).Get() != nullptr)
    {
        FlareManager& flares = GetFlareManager();
        // The light's flareID is the entry in the manager, the record's flareID the flare object
        // to draw.
        if (light.flareID == -1)
            light.flareID = flares.AddFlare();
        const LightRecord& record = *light.record;
        const bool directional = record.type == kLightDirectional;
        const float intensity = record.intensity;
        flares.UpdateFlare(light.flareID, record.flareID, directional ? record.direction : record.position,
                           directional,
                           ColorRGBAf(record.color.r * intensity, record.color.g * intensity,
                                      record.color.b * intensity, record.color.a * intensity),
                           LayerMaskOf(light), kFlareSecondLayerMask, flareStrength, flareFadeSpeed);
        return;
    }
    if (light.flareID != -1)
    {
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->DeleteFlare(light.flareID);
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
