/*
 * Packs registration of the Metal device and its GPU program maker into one callback for engine
 * start-up.
 */
#include "runtime/gfxdevice/metal/GfxDeviceMetalLibrary.h"

#include "runtime/gfxdevice/metal/GfxDeviceMetal.h"
#include "runtime/gfxdevice/metal/GpuProgramMetal.h"

namespace
{
void RegisterMetalDevice()
{
    RegisterGfxDeviceMetal();
    RegisterMetalGpuProgramMaker();
}
} // namespace

EngineLibraryStartUp GfxDeviceMetalStartUp()
{
    // Building this record registers nothing; that waits until the callback runs.
    return EngineLibraryStartUp{EngineLibrary::kGfxDeviceMetal, nullptr, &RegisterMetalDevice};
}
