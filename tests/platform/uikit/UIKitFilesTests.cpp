// Whole files read from paths outside data names: only a regular file reads,
// up to its bound; a folder, a device, a missing or a larger file is refused
// with its reason.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/uikit/UIKitFiles.h"

namespace UIKitFilesTests
{
namespace
{

TEST(UIKitReadWholeFile, OnlyARegularFileWithinTheBoundReads)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavro-files-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "ten", std::ios::binary) << "0123456789";
    std::ofstream(folder / "empty", std::ios::binary);
    const struct
    {
        std::string path;
        size_t limit;
        UIKitFileRead result;
        const char* reason; // the start of it
        const char* bytes;
    } cases[] = {
        {(folder / "ten").string(), 10, UIKitFileRead::kRead, "", "0123456789"},
        {(folder / "empty").string(), 10, UIKitFileRead::kRead, "", ""},
        {(folder / "ten").string(), 9, UIKitFileRead::kRefused, "it holds more than 9 bytes", ""},
        {(folder / "none").string(), 10, UIKitFileRead::kMissing, "it cannot be opened", ""},
        {folder.string(), 10, UIKitFileRead::kRefused, "it is a folder", ""},
        {"/dev/zero", 10, UIKitFileRead::kRefused, "it is not a file", ""},
    };
    for (const auto& c : cases)
    {
        std::string bytes = "left over", reason;
        EXPECT_EQ(UIKitReadWholeFile(c.path, c.limit, bytes, reason), c.result) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.path << ": " << reason;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace UIKitFilesTests
