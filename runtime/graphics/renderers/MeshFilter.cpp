/*
 * Keeps the mesh renderer on the same game object pointed at this filter's mesh. The mesh travels
 * as an instance ID, which the renderer resolves for itself. The ID is handed over after loading,
 * when the did-add-component message arrives, and at once by SetSharedMeshID. The first two go
 * through AssignMeshToRenderer, which skips a renderer that already names the mesh.
 */
#include "runtime/graphics/renderers/MeshFilter.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/UnusedAssetCollector.h"

namespace
{
void MeshFilterOnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

// Unused-asset collection: the game object when persistent, and the mesh.
void WalkMeshFilter(Object& object, bool persistent, UnusedAssetCollector& collector)
{
    const MeshFilter& filter = static_cast<const MeshFilter&>(object);
    collector.MarkGameObjectOf(filter, persistent);
    collector.MarkInstanceID(filter.GetSharedMeshID());
}

void MeshFilterClassInitialize()
{
    UnusedAssetCollector::RegisterWalker(MeshFilter::kClassID, &WalkMeshFilter);
    // Data that still calls the field m_LodMesh is read into m_Mesh.
    RegisterRenamedField("MeshFilter", "m_LodMesh", "m_Mesh");
    AddMessageHandler(MeshFilter::kClassID, kOnDidAddComponent, &MeshFilterOnDidAddComponent, 2);
}
} // namespace

IMPLEMENT_OBJECT_CLASS(MeshFilter, &MeshFilterClassInitialize, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

MeshFilter::~MeshFilter() = default;

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}
INSTANTIATE_OBJECT_TRANSFER(MeshFilter)

void MeshFilter::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    AssignMeshToRenderer();
}

// The ID is kept even without a game object or mesh renderer; AssignMeshToRenderer delivers it
// once there is one.
void MeshFilter::SetSharedMeshID(int32_t instanceID)
{
    m_Mesh.SetInstanceID(instanceID);
    if (GameObject* gameObject = GetGameObjectPtr())
        if (auto* renderer =
                static_cast<MeshRenderer*>(gameObject->FindComponentExact(MeshRenderer::kClassID)))
            renderer->SetSharedMeshID(instanceID);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* instance = Mesh::GetInstanceForFilter(m_Mesh.Get(), *this);
    int32_t id = instance != nullptr ? instance->GetInstanceID() : 0;
    // A changed ID goes through SetSharedMeshID rather than straight into m_Mesh, so the renderer
    // switches to the instance too and does not go on drawing the old mesh.
    if (id != m_Mesh.GetInstanceID())
        SetSharedMeshID(id);
    return instance;
}

void MeshFilter::AssignMeshToRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExact(MeshRenderer::kClassID));
    // Comparing first spares the renderer from resolving its mesh again.
    if (renderer != nullptr && renderer->GetSharedMeshID() != m_Mesh.GetInstanceID())
        renderer->SetSharedMeshID(m_Mesh.GetInstanceID());
}
