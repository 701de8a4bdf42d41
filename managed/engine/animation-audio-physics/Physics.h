#pragma once
// TavroEngine.Physics: the ray queries of the 3-D physics world. Vectors and
// rays cross by reference on local copies; the hit record is written by the
// engine (its collider only on a hit), never changed here.
#include "managed/engine/animation-audio-physics/QueryTriggerInteraction.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/math/RaycastHit.h"

namespace TavroEngine
{

class Physics final : public pravik::Object
{
    PRAVIK_OBJECT(Physics, pravik::Object)
public:
    // Every layer but the built-in "Ignore Raycast" one (bit 2).
    static constexpr int32_t kDefaultRaycastLayers = -5;

    // Whether anything on a layer of the mask lies on the ray within the
    // distance; the overloads without a mask take kDefaultRaycastLayers.
    static bool Raycast(Ray ray, float maxDistance);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                        int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);

    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool Internal_RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                     QueryTriggerInteraction queryTriggerInteraction);
};

} // namespace TavroEngine
