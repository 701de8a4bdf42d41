// Loading asks the player's uploader about the textures a load reads: a
// streamed texture's submitted upload is pending until the uploader's time
// slices finish it (here by failing to read a file that is not there).
#include <gtest/gtest.h>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/persistentmanager/IAsyncResourceUploader.h"
#include "runtime/player/AsyncUploadSettings.h"
#include "runtime/scene/DestroyObject.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
TEST(LoadingUploader, AStreamedTexturesUploadIsPendingUntilTheUploaderFinishesIt)
{
    RecordingGfxDevice device;
    SetCurrentGfxDevice(&device);
    auto* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    auto* plain = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1, 1, 0);
    texture->GetStreamData().path = "/nonexistent/loading-uploader.resource";
    texture->GetStreamData().offset = 0;
    texture->GetStreamData().size = 64;
    texture->OnLoadedThreaded();

    IAsyncResourceUploader& uploader = GetLoadingAsyncUploader();
    EXPECT_FALSE(uploader.GetPendingUpload(*plain).IsPending());
    AsyncUploadHandle handle = uploader.GetPendingUpload(*texture);
    ASSERT_TRUE(handle.IsPending());
    EXPECT_FALSE(uploader.IsUploadFinished(handle));

    ReportCapture capture;
    while (!uploader.IsUploadFinished(handle))
    {
        uploader.ApplyQualitySettings();
        Thread::Sleep(0);
    }
    EXPECT_TRUE(capture.Contains("async texture load: failed to load"));

    DestroyObjectWithChecks(texture, true);
    DestroyObjectWithChecks(plain, true);
    SetCurrentGfxDevice(nullptr);
}
} // namespace
