#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bundle's information property list ("Info.plist", XML or binary),
// read once from the bundle folder on first use. A missing or malformed
// file reads as a list without keys; the problem is reported once.
// Main thread only.

// Where the bundle is (the host sets it before launch); forgets what was read.
void UIKitSetBundlePath(const char* path);
const std::string& UIKitGetBundlePath();

bool UIKitInfoPlistHasKey(const char* key);
// The value under the key when it has the kind asked for; false otherwise.
bool UIKitInfoPlistGetString(const char* key, std::string& value);
bool UIKitInfoPlistGetBool(const char* key, bool& value);
bool UIKitInfoPlistGetInteger(const char* key, int64_t& value);
// The strings of an array under the key (items of other kinds left out).
bool UIKitInfoPlistGetStringArray(const char* key, std::vector<std::string>& values);
// The number of top-level keys (0 for a damaged or missing list).
size_t UIKitInfoPlistKeyCount();

// Parses bytes as a property list in place of the bundle's file (tests,
// the fuzz target): false, reported, when they are not a dictionary.
bool UIKitInfoPlistLoadFromMemory(const void* bytes, size_t size);
