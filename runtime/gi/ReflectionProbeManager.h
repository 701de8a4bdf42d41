#pragma once

#include <cstdint>

// The reflection probes' manager as the render settings reach it: the scene's
// default reflection (a cubemap and its intensity) that probe-less renderers
// reflect. The probes themselves join it with their component.
class ReflectionProbeManager
{
public:
    virtual ~ReflectionProbeManager();

    // Rebuilds what the frame's probe data takes from the default.
    virtual void SetDefaultReflection(int32_t cubemapID, float intensity);
    int32_t GetDefaultReflectionID() const { return m_DefaultReflectionID; }
    float GetDefaultReflectionIntensity() const { return m_DefaultReflectionIntensity; }

private:
    int32_t m_DefaultReflectionID = 0;
    float m_DefaultReflectionIntensity = 1.0f;
};

// Made and dropped with the render settings class; null outside.
void CreateReflectionProbeManager();
void DestroyReflectionProbeManager();
ReflectionProbeManager* GetReflectionProbeManager();
