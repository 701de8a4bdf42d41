/*
 * Connects loading to the asynchronous uploader: a static adapter forwards the queries about
 * uploads, and its settings call runs the same time slice as the free function.
 */
#include "runtime/player/AsyncUploadSettings.h"

#include "runtime/gfxdevice/AsyncResourceUploader.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/persistence/persistentmanager/IAsyncResourceUploader.h"
#include "runtime/settings/QualitySettings.h"

namespace
{
class LoadingUploader final : public IAsyncResourceUploader
{
public:
    AsyncUploadHandle GetPendingUpload(Object& object) override
    {
        return GetAsyncResourceUploader().GetPendingUpload(object);
    }
    bool IsUploadFinished(const AsyncUploadHandle& handle) override
    {
        // A static call, so the handle alone is enough and no uploader instance is fetched.
        return AsyncResourceUploader::IsUploadFinished(handle);
    }
    void ApplyQualitySettings() override { ApplyAsyncUploadQualitySettings(); }
};

LoadingUploader g_LoadingUploader;
} // namespace

void ApplyAsyncUploadQualitySettings()
{
    if (GetRealGfxDevice() == nullptr)
        return;
    // These values stay in use when there are no quality settings or their level list is empty;
    // GetCurrent is called only when a level exists.
    int timeSlice = 2;
    int bufferSize = 4;
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality != nullptr && !quality->GetLevels().empty())
    {
        timeSlice = quality->GetCurrent().asyncUploadTimeSlice;
        bufferSize = quality->GetCurrent().asyncUploadBufferSize;
    }
    GetGfxDevice().ProcessAsyncUploads(timeSlice, bufferSize);
}

void InstallLoadingAsyncUploader()
{
    SetLoadingAsyncUploader(&g_LoadingUploader);
}
