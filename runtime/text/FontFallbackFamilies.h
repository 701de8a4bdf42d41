#pragma once

#include "runtime/text/FontEngine.h"

// The process-wide list of installed families tried when none of a font's own
// names has a character: eight fixed names, the platform's fallback families,
// then "LastResort". Built on first use; main thread only.
void CreateFontStatics();
void DestroyFontStatics();
const FontFamilyNames& GetFallbackFontFamilies();

// Builds the list from another platform list (ended by a null entry); for
// tests of the list itself. The list must be empty (fresh statics).
const FontFamilyNames& BuildFallbackFontFamilies(const char* const* platformFamilies);
