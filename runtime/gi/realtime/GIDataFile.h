#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/system/Hash128.h"

class FileAccessor;

// A scene's precomputed realtime-GI data lies in one small file per item,
// named after the item's hash: "xx/<32 hex>.<extension>".
EngineString GIDataFileName(const Hash128& hash, const char* extension);

// The kit's tag of a data variant by platform index; this system asks for -1.
const char* GIPlatformTag(int32_t platformIndex);

// Opens folder/name for reading; an "archive:/" folder (data in a mounted
// asset bundle) is retried in the "Lightmaps" folder two levels up. Reports
// "Failed opening GI file: '%s'.\n" unless quiet.
bool OpenGIDataFile(FileAccessor& file, const char* folder, const char* name, bool quiet);
