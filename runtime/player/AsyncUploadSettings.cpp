#include "runtime/player/AsyncUploadSettings.h"

#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/settings/QualitySettings.h"

void ApplyAsyncUploadQualitySettings()
{
    if (GetRealGfxDevice() == nullptr)
        return;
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
