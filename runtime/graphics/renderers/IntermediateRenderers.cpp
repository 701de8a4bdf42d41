/*
 * Records a renderer's layer and world bounds once, when it is added, and destroys the listed
 * renderers when the list is cut back, keeping nodes and bounds matched by index.
 */
#include "runtime/graphics/renderers/IntermediateRenderers.h"

#include "runtime/graphics/renderers/IntermediateRenderer.h"

void IntermediateRenderers::Add(IntermediateRenderer& renderer)
{
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    m_Nodes.push_back(node);
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    m_Bounds.push_back(bounds);
}

void IntermediateRenderers::Clear(int first)
{
    if (first < 0)
        first = 0;
    for (uint64_t i = uint64_t(first); i < m_Nodes.size(); ++i)
        static_cast<IntermediateRenderer*>(m_Nodes[i].renderer)->Destroy();
    if (uint64_t(first) < m_Nodes.size())
    {
        // The nodes now point at destroyed renderers, so they go together with their bounds.
        m_Nodes.resize_uninitialized(uint64_t(first));
        m_Bounds.resize_uninitialized(uint64_t(first));
    }
}

IntermediateRenderer& IntermediateRenderers::GetRenderer(int index) const
{
    return *static_cast<IntermediateRenderer*>(m_Nodes[uint64_t(index)].renderer);
}
