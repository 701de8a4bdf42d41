#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "tests/support/TestMain.h"

// Trail jobs run on the job queue.
TAVRO_TEST_ENGINE_LIBRARIES(GfxDeviceStartUp())
TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE()
