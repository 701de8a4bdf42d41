#pragma once

#include "runtime/persistence/persistentmanager/AsyncUploadHandle.h"

class Object;

// What loading asks of the asynchronous resource uploader, which lives with
// the graphics device above persistence: whether an object read on the
// loading thread still has graphics data on its way, whether such an upload
// is done, and the quality level's upload settings before each main-thread
// loading step. The default answers that nothing uploads, so every object is
// integrated at once.
class IAsyncResourceUploader
{
public:
    virtual ~IAsyncResourceUploader() = default;
    // Loading thread: the object's pending upload; its request is null when
    // nothing is pending.
    virtual AsyncUploadHandle GetPendingUpload(Object&) { return AsyncUploadHandle(); }
    // Main thread.
    virtual bool IsUploadFinished(const AsyncUploadHandle&) { return true; }
    virtual void ApplyQualitySettings() {}
};

IAsyncResourceUploader& GetLoadingAsyncUploader();
// Installs the uploader's answers; null restores the default. The caller
// keeps ownership.
void SetLoadingAsyncUploader(IAsyncResourceUploader* uploader);
