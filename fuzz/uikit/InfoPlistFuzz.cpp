// Reads arbitrary bytes as the bundle's information property list: a damaged
// list must read as no keys, never crash the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitReport.h"

namespace
{
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIKitSetReportCallback(&Quiet);
    UIKitInfoPlistLoadFromMemory(data, size);
    std::string text;
    bool flag = false;
    int64_t number = 0;
    UIKitInfoPlistGetString("UIStatusBarStyle", text);
    UIKitInfoPlistGetBool("UIStatusBarHidden", flag);
    UIKitInfoPlistGetInteger("Tavro_LoadingActivityIndicatorStyle", number);
    UIKitInfoPlistKeyCount();
    return 0;
}
