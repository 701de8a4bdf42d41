#pragma once
// TavroEngine.MeshFilter: the component that hands a mesh to the mesh
// renderer of its game object.
#include "managed/engine/core/Component.h"

namespace TavroEngine
{

class Mesh;

class MeshFilter : public Component
{
    PRAVIK_OBJECT(MeshFilter, Component)
public:
    // The filter's own mesh: a shared one is first replaced by a copy owned
    // by the filter.
    Mesh* get_mesh();
    void set_mesh(Mesh* value);
    // The mesh as it is referenced (no copy).
    Mesh* get_sharedMesh();
    void set_sharedMesh(Mesh* value);
};

} // namespace TavroEngine
