#pragma once

#include "runtime/persistence/loading/PreloadManagerOperation.h"

// The collection of unused assets that follows a single-scene load: the
// loading thread closes the files nothing uses, then waits while the main
// thread runs the collection.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeManagedReferences);

    void Perform() override;
    void IntegrateMainThread() override;
    bool ThreadContinuesBeforeIntegration() override { return false; }

private:
    bool m_IncludeManagedReferences;
};

// Queues a collection; the caller owns one reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeManagedReferences);
