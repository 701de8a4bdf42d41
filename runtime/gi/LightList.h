#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/Vector3f.h"

class GameObject;
struct LightRecord;

// A light of the scene's light list: what the lighting code reads of the
// light component, the list's links, and the halo and flare entries the light
// keeps for the render settings.
struct LightNode
{
    LightNode* previous = nullptr;
    LightNode* next = nullptr;
    GameObject* gameObject = nullptr;
    bool enabled = true;
    LightRecord* record = nullptr;
    // The light's name in messages.
    int32_t instanceID = 0;
    // 0: no halo entry.
    int32_t haloID = 0;
    // -1: no flare entry.
    int32_t flareID = -1;
    // How strongly the light bounces in realtime GI; 0 keeps it out of the solve.
    float bounceIntensity = 1.0f;

    bool IsLinked() const { return next != nullptr; }
};

// Every light of the loaded scenes: a circular doubly linked list around a
// sentinel head. The list does not own its lights. Main thread.
class LightList
{
public:
    LightList();
    ~LightList();
    LightList(const LightList&) = delete;
    LightList& operator=(const LightList&) = delete;

    // Appends; a light already in a list is moved to the end of this one.
    void Add(LightNode& light);
    void Remove(LightNode& light);
    int32_t Count() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }

    LightNode* First() const { return m_Head.next != &m_Head ? m_Head.next : nullptr; }
    LightNode* Next(const LightNode& light) const { return light.next != &m_Head ? light.next : nullptr; }

private:
    LightNode m_Head;
    int32_t m_Count = 0;
};

// The one list, made and dropped with the render settings class.
void CreateGlobalLightList();
void DestroyGlobalLightList();
// Null before CreateGlobalLightList and after DestroyGlobalLightList.
LightList* GetGlobalLightList();

// intensity * (0.3 r + 0.59 g + 0.11 b) of the record.
float LightLuminance(const LightRecord& record);

// A light with a halo, an active game object and its enabled flag keeps a
// halo entry in the halo manager (none while there is no manager) of colour * intensity * g (g: the halo
// strength taken from linear to gamma) and size haloStrength * range; any other light loses its entry.
void UpdateHaloEntry(LightNode& light, float haloStrength);
// A light whose flare resolves, with an active game object and enabled,
// keeps a flare entry in the flare manager; any other light loses its entry.
void UpdateFlareEntry(LightNode& light, float flareStrength, float flareFadeSpeed);
// Both updates (or either) for every light of the global list.
void RefreshLightHalosAndFlares(bool halos, bool flares, float haloStrength, float flareStrength,
                                float flareFadeSpeed);
