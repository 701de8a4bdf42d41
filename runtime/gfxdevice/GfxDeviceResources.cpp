/*
 * Finds declarations in a map ordered by layout, leaving their making and destruction to the
 * deriving device.
 */
#include "runtime/gfxdevice/GfxDeviceResources.h"

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    Map::iterator found = m_Declarations.find(layout);
    if (found != m_Declarations.end())
        return found->second;
    VertexDeclaration* declaration = CreateDeclaration(layout);
    // A null result is stored too, so that layout is not tried again until Clear.
    m_Declarations.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    for (auto& entry : m_Declarations)
        DestroyDeclaration(entry.second);
    m_Declarations.clear();
}
