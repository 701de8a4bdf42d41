#pragma once

#include <cstdint>

#include "runtime/graphics/culling/Intersection.h"

class GameObject;

// The ray casts behind the mouse-event casts of cameras, supplied by the
// physics libraries when they are linked: each returns the game object of
// the collider hit first within the distance, on the layers of the mask, or
// null. Either may be missing; the casts then find nothing.
struct CameraRaycastServices
{
    GameObject* (*raycast3D)(const Ray& ray, float distance, uint32_t layerMask,
                             int32_t triggerInteraction) = nullptr;
    GameObject* (*raycast2D)(const Ray& ray, float distance, uint32_t layerMask) = nullptr;
};

void SetCameraRaycastServices(const CameraRaycastServices& services);
