/*
 * Finds a renderer among the object's components and copies out its local box.
 */
#include "runtime/physics/RendererBounds.h"

#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/scene/GameObject.h"

bool GetLocalRendererBounds(GameObject& gameObject, Vector3f& centre, Vector3f& extents)
{
    // Cleared before the lookup, so a caller that ignores the result still reads zeros.
    centre = extents = Vector3f::zero;
    auto* renderer = static_cast<Renderer*>(gameObject.FindComponentDerived(ClassID::kRenderer));
    if (renderer == nullptr)
        return false;
    AABB bounds;
    renderer->GetLocalAABB(bounds);
    centre = bounds.m_Center;
    extents = bounds.m_Extent;
    return true;
}
