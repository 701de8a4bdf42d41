/*
 * Looks up identity strings in the bundle's information list and hands each to the caller as a
 * malloc'd copy, with one function registering both lookups as internal calls.
 */
#include "platform-ios/AnalyticsNatives.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/uikit/UIKitInfoPlist.h"
#include "runtime/scripting/InternalCallRegistration.h"

namespace
{
// Freed with pravik_free, which releases with the C library's free.
char* CopyOf(const std::string& text)
{
    // One byte more than the text for the terminating NUL: "1.2" takes four.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    // Null when malloc failed, which the caller cannot tell from a missing value.
    return copy;
}
} // namespace

extern "C" char* AnalyticsNativeAppVersion()
{
    std::string version;
    // The short version string is asked for only when CFBundleVersion is not found: with 42 and
    // 1.3 both present, the answer is "42".
    if (UIKitInfoPlistGetString("CFBundleVersion", version) ||
        UIKitInfoPlistGetString("CFBundleShortVersionString", version))
        return CopyOf(version);
    return nullptr;
}

extern "C" char* AnalyticsNativeBundleIdentifier()
{
    std::string identifier;
    if (UIKitInfoPlistGetString("CFBundleIdentifier", identifier))
        return CopyOf(identifier);
    return nullptr;
}

void RegisterAnalyticsNatives()
{
    ScriptingAddInternalCall("AnalyticsNativeAppVersion",
                             reinterpret_cast<const void*>(&AnalyticsNativeAppVersion));
    ScriptingAddInternalCall("AnalyticsNativeBundleIdentifier",
                             reinterpret_cast<const void*>(&AnalyticsNativeBundleIdentifier));
}
