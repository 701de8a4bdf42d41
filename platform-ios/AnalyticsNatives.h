#pragma once
// The application bundle's identity for the analytics client's iOS platform
// wrapper. Each answer is a new NUL-terminated UTF-8 copy that the caller
// frees with pravik_free, or null when the bundle has no such value.
// Main thread only (the bundle's information list is read there).

extern "C" char* AnalyticsNativeAppVersion();
extern "C" char* AnalyticsNativeBundleIdentifier();

// Makes both reachable from managed code under their own names.
void RegisterAnalyticsNatives();
