/*
 * Forwards the mesh accessors of MeshFilter to engine bindings and describes the class and its
 * methods to the pravik runtime. The wrappers keep no mesh pointer of their own, so every read
 * asks the engine again.
 */
#include "managed/engine/rendering/MeshFilter.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/rendering/Mesh.h"

namespace TavroEngine
{

namespace
{
// The string spells the engine method's signature and the template argument its C++ form. The
// receiver is the leading MeshFilter* and does not appear in the string, so the two have to be
// changed together.
Binding<Mesh*(MeshFilter*)> s_GetMesh("TavroEngine.MeshFilter::get_mesh()");
Binding<void(MeshFilter*, Mesh*)> s_SetFilterMesh("TavroEngine.MeshFilter::set_mesh(TavroEngine.Mesh)");
Binding<Mesh*(MeshFilter*)> s_GetSharedMesh("TavroEngine.MeshFilter::get_sharedMesh()");
Binding<void(MeshFilter*, Mesh*)> s_SetSharedMesh("TavroEngine.MeshFilter::set_sharedMesh(TavroEngine.Mesh)");

pravik::MethodInfo kMeshFilterMethods[] = {
    PRAVIK_METHOD(MeshFilter, get_mesh, kAccessorMethod),
    PRAVIK_METHOD(MeshFilter, set_mesh, kAccessorMethod),
    PRAVIK_METHOD(MeshFilter, get_sharedMesh, kAccessorMethod),
    PRAVIK_METHOD(MeshFilter, set_sharedMesh, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(MeshFilter, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "MeshFilter",
                                 .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                 .methods = kMeshFilterMethods});

Mesh* MeshFilter::get_mesh()
{
    return s_GetMesh(this);
}

void MeshFilter::set_mesh(Mesh* value)
{
    s_SetFilterMesh(this, value);
}

Mesh* MeshFilter::get_sharedMesh()
{
    return s_GetSharedMesh(this);
}

void MeshFilter::set_sharedMesh(Mesh* value)
{
    s_SetSharedMesh(this, value);
}

} // namespace TavroEngine
