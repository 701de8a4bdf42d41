#pragma once

#include <cstdint>

// The shell's answers about the device and the application's folders. Texts
// are cached for the life of the process (heap copies owned here; callers must
// not free them); a query that found nothing is asked again next time.

// Folders.
const char* TavroGetBundlePath();
const char* TavroGetDocumentsPath();
const char* TavroGetLibraryPath();
const char* TavroGetCachesPath();
// Sets or removes the do-not-back-up attribute of the path.
bool TavroSetExcludedFromBackup(const char* path, bool exclude);
// The local file system's flag operation: bits 0 and 3 both ask that backups
// leave the path out (see the definition for the exact rule).
bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t values);

// Device and system.
const char* TavroGetAdvertisingIdentifier();
void* TavroGetAdSupportManager();
bool TavroIsAdvertisingTrackingEnabled();
// The advertising identifier text (null without the framework) and whether
// the user allows tracking; always true.
struct TavroAdvertisingInfo
{
    const char* identifier = nullptr;
    bool trackingEnabled = false;
};
bool TavroGetAdvertisingInfo(TavroAdvertisingInfo* info);
const char* TavroGetVendorIdentifier();
const char* TavroGetDeviceUniqueIdentifier();
const char* TavroGetSystemName();
const char* TavroGetSystemVersion();
const char* TavroGetDeviceModel();
int TavroGetCPUCount();
const char* TavroGetPreferredLanguage();
int TavroGetDeviceGeneration();
bool TavroDeviceIsIPadPro();
float TavroGetDeviceDPI();
// Null-terminated list of 16 font family names.
const char** TavroGetFallbackFontNames();
const char* TavroGetLaunchStoryboardName();

// The tables behind the generation and DPI answers.
int DeviceGenerationFromModel(const char* model);
float DeviceDPIFromGeneration(int generation);

// Empties every cache, so that a test can change what the device reports.
void ResetDeviceInfoCachesForTesting();
