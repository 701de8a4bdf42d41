/*
 * Runs the unused-asset collection as a queued asynchronous operation. The factory hands the
 * operation to the preload manager, Perform releases unused streams, and IntegrateMainThread does
 * the marking and deleting.
 */
#include "runtime/scene/UnloadUnusedAssetsOperation.h"

#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/UnusedAssetCollector.h"

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(bool includeManagedReferences)
    : m_IncludeManagedReferences(includeManagedReferences)
{
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssetsNow(m_IncludeManagedReferences);
    // Progress reaches 1 only after the collection has returned, so a full value means the
    // deletion step has run.
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeManagedReferences)
{
    UnloadUnusedAssetsOperation* operation =
        CreateAsyncOperation<UnloadUnusedAssetsOperation>(kMemGarbageCollector, includeManagedReferences);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
