#pragma once
// The utility calls of the native-plugin package that answer from the main
// bundle. Each text comes back as a fresh malloc'd UTF-8 copy the caller
// releases with BridgeUtilityFreeText; a value the bundle lacks is null.
extern "C"
{
    char* BridgeUtilityGetBundleVersion();
    char* BridgeUtilityGetBundleIdentifier();
    void BridgeUtilityFreeText(char* text);
}
