#pragma once

#include <cstdint>

#include "runtime/foundation/math/Rectf.h"
#include "runtime/scene/Behaviour.h"

// A screen-space element of the older GUI layer (a textured or text element
// placed in normalised screen coordinates). Elements join the process-wide
// registry when they come alive and leave it when they go; every camera with
// an enabled GUILayer draws them, and its hit test finds the one under a
// screen point.
class GUIElement : public Behaviour
{
public:
    GUIElement(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    // Draws the element into the camera's pixel rectangle.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // Where the element stands on the screen for the camera's pixel rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
};

// Queued: the registry takes the change at the next GUI layer render of any
// camera, so a hit test does not see an element added since.
void AddGUIElementToRegistry(GUIElement& element);
void RemoveGUIElementFromRegistry(GUIElement& element);

// The camera component that draws the registered elements over its image and
// answers which of them lies under a screen point.
class GUILayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour, 92)
public:
    GUILayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the queued joins and leaves, then draws the elements the
    // camera's culling mask sees, smallest local z first.
    void Render();
    // The element under the screen point (pixels) with the largest local z
    // (the lowest instance ID among equals), or null: outside the camera's
    // viewport, without a camera, and for elements on layer 2.
    GUIElement* HitTest(float x, float y);
};

// Creates and destroys the registry (the class's own callbacks; tests that
// do not start the camera library call them themselves).
void CreateGUIElementRegistry();
void DestroyGUIElementRegistry();
