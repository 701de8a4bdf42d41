/*
 * Answers each query from the bundle's information list through one helper, which hands the caller
 * a heap copy to release.
 */
#include "platform/uikit/BridgeUtilityNative.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/uikit/UIKitInfoPlist.h"

namespace
{
char* CopyOfKey(const char* key)
{
    std::string value;
    if (!UIKitInfoPlistGetString(key, value))
        return nullptr;
    // The extra byte takes the terminator that c_str() supplies; a failed allocation gives null,
    // as an absent key does.
    char* copy = static_cast<char*>(std::malloc(value.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, value.c_str(), value.size() + 1);
    return copy;
}
} // namespace

extern "C"
{
    char* BridgeUtilityGetBundleVersion()
    {
        return CopyOfKey("CFBundleShortVersionString");
    }

    char* BridgeUtilityGetBundleIdentifier()
    {
        return CopyOfKey("CFBundleIdentifier");
    }

    void BridgeUtilityFreeText(char* text)
    {
        std::free(text);
    }
}
