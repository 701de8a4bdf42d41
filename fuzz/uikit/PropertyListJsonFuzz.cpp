// Reads arbitrary bytes as a notification payload in JSON: a damaged payload
// must be refused with a reason, never crash the reader, and one that reads
// must answer every lookup the payload parser makes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/uikit/UIKitPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIKitPlist value;
    std::string error;
    if (!UIKitPlistFromJson(std::string(reinterpret_cast<const char*>(data), size), value, error))
        return 0;
    if (value != nullptr)
        if (const UIKitPlistValue* aps = value->Find("aps"))
            if (const UIKitPlistValue* alert = aps->Find("alert"))
                (void)alert->Find("show-view");
    return 0;
}
