#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform-ios/DeviceInfo.h"
#include "platform/uikit/DeviceFacts.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitScreen.h"
#include "tests/support/TemporaryFolder.h"

// A bundle folder of the test's own with an information property list of the
// given XML body, for the shell's services that read the bundle; the device
// model, the main screen and the bundle go back to what they were at the end.
class ServiceBundle
{
public:
    explicit ServiceBundle(const std::string& plistBody = "")
    {
        m_Previous = UIKitGetBundlePath();
        WriteTestFile(m_Folder / "Info.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                          plistBody + "</dict></plist>\n");
        UIKitSetBundlePath(m_Folder.Path().c_str());
        ResetDeviceInfoCachesForTesting();
        UIKitComputeSystemVersionFlags(); // as at launch, from the default 9.3
    }
    ~ServiceBundle()
    {
        UIKitSetBundlePath(m_Previous.c_str());
        UIKitSetMachineModelOverride(nullptr);
        UIKitResetScreens();
        ResetDeviceInfoCachesForTesting();
    }
    ServiceBundle(const ServiceBundle&) = delete;
    ServiceBundle& operator=(const ServiceBundle&) = delete;

    std::string operator/(const std::string& name) const { return m_Folder / name; }

    // A PNG file whose header gives the size (nothing past the header is read).
    void WritePng(const std::string& name, uint32_t width, uint32_t height) const
    {
        std::string bytes("\x89PNG\r\n\x1a\n", 8);
        auto be32 = [&](uint32_t v)
        {
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += char((v >> shift) & 0xFF);
        };
        be32(13);
        bytes += "IHDR";
        be32(width);
        be32(height);
        bytes += std::string("\x08\x06\x00\x00\x00", 5);
        be32(0);
        WriteTestFile(m_Folder / name, bytes);
    }

    static std::string StringArray(const std::string& key, const std::vector<std::string>& items)
    {
        std::string xml = "<key>" + key + "</key><array>";
        for (const std::string& item : items)
            xml += "<string>" + item + "</string>";
        return xml + "</array>";
    }

private:
    TemporaryFolder m_Folder;
    std::string m_Previous;
};
