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

// The halo list the lights' halo entries live in (the halo renderer's); none
// is installed until it exists, and then no entry can be made.
class HaloEntries
{
public:
    virtual ~HaloEntries();
    // The new entry's ID; 0 when none could be made.
    virtual int32_t Add(const LightNode& light) = 0;
    virtual void Update(int32_t id, const Vector3f& position, ColorRGBA color, float size, uint32_t layerMask,
                        const LightNode& light) = 0;
    virtual void Remove(int32_t id, const LightNode& light) = 0;
};

// The lens-flare list (the flare renderer's); like the halos, none until it
// exists.
class FlareEntries
{
public:
    virtual ~FlareEntries();
    // The new entry's index.
    virtual int32_t Add() = 0;
    // positionOrDirection is a direction when infinite is set.
    virtual void Update(int32_t index, int32_t flareID, const Vector3f& positionOrDirection, bool infinite,
                        const ColorRGBAf& color, uint32_t layerMask, uint32_t secondLayerMask,
                        float brightness, float fadeSpeed) = 0;
    virtual void Remove(int32_t index) = 0;
};

// The installed lists (null: none); the caller keeps ownership.
void SetHaloEntries(HaloEntries* halos);
void SetFlareEntries(FlareEntries* flares);

// A light with a halo, an active game object and its enabled flag keeps a
// halo entry of colour * intensity * g (g: the halo strength taken from
// linear to gamma) and size haloStrength * range; any other light loses its
// entry.
void UpdateHaloEntry(LightNode& light, float haloStrength);
// A light whose flare resolves, with an active game object and enabled,
// keeps a flare entry; any other light loses its entry.
void UpdateFlareEntry(LightNode& light, float flareStrength, float flareFadeSpeed);
// Both updates (or either) for every light of the global list.
void RefreshLightHalosAndFlares(bool halos, bool flares, float haloStrength, float flareStrength,
                                float flareFadeSpeed);
