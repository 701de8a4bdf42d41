/*
 * Finds a game object's renderer and reports its box in world space or in the object's transform
 * space. Output is written on failure too, so a caller that ignores the result sees a zero box and
 * no stale values.
 */
#include "runtime/graphics/renderers/RendererBounds.h"

#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

namespace
{
// One non-zero axis is enough: a flat box with extent (1, 1, 0) still counts as bounds.
bool HasExtent(const AABB& box)
{
    return box.m_Extent.x != 0.0f || box.m_Extent.y != 0.0f || box.m_Extent.z != 0.0f;
}
} // namespace

bool GetRendererWorldBounds(GameObject& gameObject, AABB& bounds)
{
    auto* renderer = static_cast<Renderer*>(gameObject.FindComponentDerived(Renderer::kClassID));
    if (renderer != nullptr)
    {
        renderer->GetWorldAABB(bounds);
        if (HasExtent(bounds))
            return true;
    }
    bounds = AABB::zero;
    return false;
}

AABB GetRendererWorldBounds(GameObject& gameObject)
{
    AABB bounds;
    GetRendererWorldBounds(gameObject, bounds);
    return bounds;
}

bool GetRendererBoundsInTransformSpace(GameObject& gameObject, AABB& bounds)
{
    auto* renderer = static_cast<Renderer*>(gameObject.FindComponentDerived(Renderer::kClassID));
    Transform* transform = gameObject.FindTransform();
    if (renderer != nullptr && transform != nullptr)
    {
        AABB local;
        renderer->GetLocalAABB(local);
        if (HasExtent(local))
        {
            // The renderer's matrix applies first: local box to world, then world into the
            // transform's space.
            Matrix4x4f toTransform = transform->GetWorldToLocalMatrix() * renderer->GetWorldMatrix();
            AABBThroughMatrix(local, toTransform, bounds);
            return true;
        }
    }
    bounds = AABB::zero;
    return false;
}
