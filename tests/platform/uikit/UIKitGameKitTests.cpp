// The game kit's pictures, named by its fixture: one that names a folder or a
// device completes without bytes, as a player without a photo does.
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/uikit/UIKitGameKit.h"

namespace UIKitGameKitTests
{
namespace
{

TEST(UIKitGameKit, APictureThatIsNoFileCompletesWithoutBytes)
{
    const std::string folder = std::filesystem::temp_directory_path().string();
    std::string error;
    ASSERT_TRUE(UIKitGameKitLoadFixture(R"({"localPlayer": {"playerID": "P0", "photo": ")" + folder + R"("},
        "players": [{"playerID": "P1", "photo": "/dev/zero"}],
        "achievementDescriptions": [{"identifier": "A", "image": ")" +
                                            folder + R"("}]})",
                                        error))
        << error;
    std::atomic<int> empty{0};
    auto none = [&](const std::vector<uint8_t>& png, const std::string& failure)
    {
        if (png.empty() && failure.empty())
            ++empty;
    };
    UIKitGKLoadPhoto("P0", none);
    UIKitGKLoadPhoto("P1", none);
    UIKitGKLoadDescriptionImage("A", none);
    UIKitGameKitWaitForCompletions();
    EXPECT_EQ(empty.load(), 3);
    UIKitGameKitLoadFixture("", error);
}

} // namespace
} // namespace UIKitGameKitTests
