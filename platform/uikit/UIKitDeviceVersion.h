#pragma once

#include <string>

// The operating-system version the device reports to the application
// ("9.3" unless a test sets another), and the process's version flags, set
// once at start from it: at least 7.0, 8.0, 8.1, 9.0, 9.1.
const std::string& UIKitDeviceSystemVersion();
void UIKitSetDeviceSystemVersion(const char* version);

// Numeric comparison, component by component ("8.10" is above "8.9"):
// negative, 0 or positive.
int UIKitCompareVersions(const std::string& a, const std::string& b);

void UIKitComputeSystemVersionFlags();
// Whether the flag of that version is set (only the five versions above).
bool UIKitSystemVersionAtLeast(int major, int minor);
