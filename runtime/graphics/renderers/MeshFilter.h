#pragma once

#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/scene/Component.h"

// Names the mesh its game object shows and hands it to the game object's mesh
// renderer, also to one added after the filter.
class MeshFilter : public Component
{
    DECLARE_OBJECT_CLASS(MeshFilter, Component, 33)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode);
    ~MeshFilter() override;

    void OnLoaded(int awakeMode) override;

    int32_t GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    void SetSharedMeshID(int32_t instanceID);
    void SetSharedMesh(Mesh* mesh) { SetSharedMeshID(mesh != nullptr ? mesh->GetInstanceID() : 0); }
    // The filter's own instance of its mesh (made on demand).
    Mesh* GetInstantiatedMesh();
    void AssignMeshToRenderer();

private:
    PPtr<Mesh> m_Mesh;
};
