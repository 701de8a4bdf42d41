#pragma once

#include <cstdint>

// Packs an engine version text such as "3.4.2f5" into one number whose unsigned
// order is the version order. Four bits per field, one decimal digit each:
// major tens and units, minor, patch, release type, release number hundreds,
// tens and units. An empty text gives 0.
uint32_t PackVersionString(const char* text);

// Release type nibble for a type letter (table kReleaseTypeCodes).
uint32_t ReleaseTypeCode(char letter);
