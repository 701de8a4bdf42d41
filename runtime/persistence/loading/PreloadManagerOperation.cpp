/*
 * Implements the load of a list of objects by instance ID. Perform reads them on the loading
 * thread, and a callback per object records in m_IntegrationQueue what still needs the main
 * thread. IntegrateTimeSliced works that queue off under a budget, and IntegrateMainThread frees
 * it at the end.
 */
#include "runtime/persistence/loading/PreloadManagerOperation.h"
#include "runtime/foundation/object/ClassTable.h"

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/loading/LoadingProcedurals.h"
#include "runtime/persistence/persistentmanager/IAsyncResourceUploader.h"
#include "runtime/persistence/persistentmanager/LoadProgress.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

namespace
{
constexpr float kLoadProgressWeight = 0.9f;
} // namespace

PreloadManagerOperation::~PreloadManagerOperation() = default;

LoadOperation::LoadOperation() = default;

LoadOperation::~LoadOperation() = default;

void LoadOperation::OnObjectLoaded(Object* object, void* integrationQueue)
{
    IntegrationQueue& queue = *static_cast<IntegrationQueue*>(integrationQueue);
    AsyncUploadHandle upload = GetLoadingAsyncUploader().GetPendingUpload(*object);
    // A pending upload wins over the class test, so a texture still uploading is recorded once, as
    // an upload.
    if (upload.IsPending())
    {
        queue.PushUpload(upload, object->GetInstanceID());
        return;
    }
    int32_t classID = object->GetClassID();
    if (IsDerivedFrom(classID, ClassID::kAnimationClip) || IsDerivedFrom(classID, ClassID::kTexture) ||
        IsDerivedFrom(classID, ClassID::kMesh))
        queue.PushObject(object->GetInstanceID());
}

void LoadOperation::Perform()
{
    GetLoadingProcedurals().LoadStarted();
    PersistentManager& manager = GetPersistentManager();
    LoadProgress progress(GetProgressField(), kLoadProgressWeight, float(m_InstanceIDs.size()));
    progress.AddCallback(&LoadOperation::OnObjectLoaded, &m_IntegrationQueue);
    manager.LoadObjectsThreaded(m_InstanceIDs.data(), int(m_InstanceIDs.size()), progress);
    manager.CollectThreadedInstanceIDs(m_IntegrationQueue);
    // Freed only now, since the progress record and the read both use the list.
    m_InstanceIDs.clear_dealloc();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateLoadedObjects(int32_t budgetMs)
{
    // True once the queue has nothing left for this operation; otherwise the next step carries on.
    return m_IntegrationQueue.Integrate(double(budgetMs));
}

bool LoadOperation::IntegrateTimeSliced(int32_t budgetMs)
{
    // Procedural work is asked about only after the queue's slice has finished, and both must be
    // through before the operation can complete.
    if (!IntegrateLoadedObjects(budgetMs))
        return false;
    // Procedural materials the load started must be generated before the
    // loaded objects are handed over.
    return !GetLoadingProcedurals().HasWork();
}

void LoadOperation::IntegrateMainThread()
{
    m_IntegrationQueue.Free();
}
