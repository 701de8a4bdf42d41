#pragma once
// TavroEngine.Physics: the ray queries of the 3-D physics world. Vectors and
// rays cross by reference on local copies; the hit record is written by the
// engine (its collider only on a hit), never changed here. The engine
// normalises the direction and hits nothing along one of length 1e-05 or
// less; the distance crosses unclamped.
#include <limits>

#include "managed/engine/math/Ray.h"
#include "managed/engine/physics/QueryTriggerInteraction.h"
#include "managed/engine/physics/RaycastHit.h"
#include "platform/pravik/Array.h"

namespace TavroEngine
{

class Physics final : public pravik::Object
{
    PRAVIK_OBJECT(Physics, pravik::Object)
public:
    // Every layer but the built-in "Ignore Raycast" one (bit 2).
    static constexpr int32_t kDefaultRaycastLayers = -5;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Whether anything on a layer of the mask lies on the ray within the
    // distance; the forms without a trigger rule follow the settings'.
    static bool Raycast(Ray ray, float maxDistance = kInfinity);
    static bool Raycast(Ray ray, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // The same, filling hitInfo with the nearest hit.
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance = kInfinity,
                        int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // Every hit on the ray, a new array (empty when none).
    static pravik::Array<RaycastHit>* RaycastAll(Ray ray, float maxDistance = kInfinity,
                                                 int32_t layerMask = kDefaultRaycastLayers);
    static pravik::Array<RaycastHit>* RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                                 QueryTriggerInteraction queryTriggerInteraction);
    static pravik::Array<RaycastHit>*
    RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
               int32_t layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool Internal_RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                     QueryTriggerInteraction queryTriggerInteraction);
};

} // namespace TavroEngine
