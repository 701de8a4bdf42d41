/*
 * Gives engine start-up one hook: the builder of the parameter lookup.
 */
#include "runtime/gfxdevice/GfxDeviceLibrary.h"

#include "runtime/gfxdevice/BuiltinShaderParams.h"

EngineLibraryStartUp GfxDeviceStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kGfxDevice, nullptr, &BuildBuiltinParamLookup};
}
