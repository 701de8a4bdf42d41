#pragma once

#include <cstdarg>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// The set-up of the fuzz targets that drive engine objects against a device:
// console output silenced, the stored-type conversions registered and a
// recording device that keeps no log made current. Called once per process;
// the caller then sets the capabilities its objects need.
inline RecordingGfxDevice* InstallQuietRecordingDevice()
{
    SetConsoleOutputHook([](int, const char*, va_list) { return 0; });
    RegisterAllowedTypeConversions();
    RecordingGfxDevice* recording = new RecordingGfxDevice();
    recording->SetLogging(false);
    SetCurrentGfxDevice(recording);
    return recording;
}
