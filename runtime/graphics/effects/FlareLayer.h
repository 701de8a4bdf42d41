#pragma once

#include "runtime/scene/Behaviour.h"

// Switches lens flares on for the camera on its game object: while enabled,
// that camera has its own flare visibility, and its render draws the flares.
class FlareLayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(FlareLayer, Behaviour, 124)
public:
    FlareLayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    // Every enable starts the camera's flares invisible again.
    void AddToManager() override;
    void RemoveFromManager() override;
};
