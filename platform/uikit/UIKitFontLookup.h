#pragma once

#include <cstddef>

// The device's installed-font lookup, over fontconfig. A lookup names a family
// and the bold and italic traits; the answer is the best installed font of
// exactly that family (another family that fontconfig would substitute is no
// match), with its names, its file and its own traits.

// One installed font. Every text is empty and both traits false when nothing
// matched.
struct SystemFontRecord
{
    static constexpr size_t kTextSize = 256;
    char fontName[kTextSize];
    char familyName[kTextSize];
    char styleName[kTextSize];
    char filePath[kTextSize]; // at most 255 bytes; a longer path is no match
    bool bold;
    bool italic;
};

// The best installed font of the family with the traits; false (and an empty
// record) when none of that family is installed.
bool FindSystemFontFile(const char* familyName, bool bold, bool italic, SystemFontRecord& record);

// The families the platform offers as fallbacks, in order, ended by a null
// entry. The array never changes.
const char* const* GetPlatformFallbackFontFamilies();

// Replaces the installed-font set by the fonts of one configuration document
// (fontconfig's XML); null returns to the machine's own set. False when the
// document does not load, and the current set stays.
bool SetSystemFontConfiguration(const char* configurationXML);
