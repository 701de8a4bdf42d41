#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "tests/gfxdevice/FirstIdentifiers.h"
#include "tests/support/TestMain.h"

TextureID g_FirstTextureID = 0;
ComputeBufferID g_FirstComputeBufferID = 0;

namespace
{
// Runs at the end of start-up, before any test can take an identifier.
void TakeFirstIdentifiers()
{
    g_FirstTextureID = NextTextureID();
    g_FirstComputeBufferID = NextComputeBufferID();
}
} // namespace

// Geometry jobs run on the job queue.
TAVRO_TEST_ENGINE_LIBRARIES(GfxDeviceStartUp(), EngineLibraryStartUp{nullptr, &TakeFirstIdentifiers})
TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE()
