#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/graphics/renderers/SceneNode.h"

class IntermediateRenderer;

// A list of intermediate renderers as culling reads it: scene nodes in the
// renderer scene's format (static index -1, no level of detail, no flags) and
// their world bounds, in parallel arrays. The renderer scene keeps one for
// draws every camera sees and each camera one of its own. Main thread.
class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    void Add(IntermediateRenderer& renderer);
    // Destroys the renderers from first on, in list order, and cuts both arrays.
    void Clear(int first);

    int GetCount() const { return int(m_Nodes.size()); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    IntermediateRenderer& GetRenderer(int index) const;

private:
    dynamic_array<SceneNode> m_Nodes = dynamic_array<SceneNode>(kMemRenderer);
    dynamic_array<AABB> m_Bounds = dynamic_array<AABB>(kMemRenderer);
};
