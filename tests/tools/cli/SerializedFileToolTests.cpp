/*
 * Runs the tool named by TAVRO_SERIALIZED_FILE_TOOL through the shell and checks its exit status
 * and what it prints. RunTool sends both output streams to files in the test's temporary folder
 * and reads them back once the tool has ended. The tests expect 0 for success, 1 for a file that
 * cannot be used and 2 for a bad count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "tests/support/Joined.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
struct ToolRun
{
    // The tool's exit code, or -1 when the command ended in some other way than by exiting.
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string ReadText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Runs the tool with the arguments (already quoted for the shell).
ToolRun RunTool(const TemporaryFolder& folder, const std::string& arguments)
{
    // Each run in the same folder overwrites these two files, so the result holds their text and
    // not their paths.
    std::string out = folder / "stdout", err = folder / "stderr";
    std::string command =
        Joined({"'", TAVRO_SERIALIZED_FILE_TOOL, "' ", arguments, " >'", out, "' 2>'", err, "'"});
    int raw = std::system(command.c_str());
    return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the tool starts.
    std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

TEST(SerializedFileTool, HelpPrintsTheUsageAndSucceeds)
{
    TemporaryFolder folder;
    ToolRun run = RunTool(folder, "--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("usage: tavro_serialized_file sample <path>"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(SerializedFileTool, FilesThatAreNoSerializedFileGetAMessageThatSaysWhy)
{
    TemporaryFolder folder;
    WriteBytes(folder / "empty", "");
    WriteBytes(folder / "short", "0123456789");
    std::string noise;
    // A fixed pattern, the same in each run: 13, 151, 38 and so on, repeating after 251 bytes. Its
    // 4000 bytes are well past the 20-byte header, so it is not refused for its length.
    for (int i = 0; i < 4000; ++i)
        noise += char((i * 7919 + 13) % 251);
    WriteBytes(folder / "noise", noise);
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        {folder / "missing", "No such file or directory"},
        {folder.Path(), "is a folder, not a serialized file"},
        {folder / "empty", "is empty: a serialized file holds at least its 20-byte header"},
        {folder / "short", "is too short to be a serialized file (10 bytes"},
        {folder / "noise", "is not a serialized file: its header or metadata is not valid"},
    };
    for (const auto& c : cases)
    {
        ToolRun run = RunTool(folder, "info '" + c.path + "'");
        EXPECT_EQ(run.status, 1) << c.path;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.path << ": " << run.err;
        EXPECT_EQ(run.err.find("Unknown error occurred"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("version"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.path;
    }
}

TEST(SerializedFileTool, CountsMustBeNumbersAndAWrittenSampleDescribesItself)
{
    TemporaryFolder folder;
    std::string path = folder / "sample.assets";
    for (const char* count : {"abc", "3x", "''"})
    {
        // The quoted '' reaches the tool as an empty argument; without the quotes the shell would
        // drop it.
        ToolRun refused = RunTool(folder, "sample '" + path + "' --count " + count);
        EXPECT_EQ(refused.status, 2) << count;
        EXPECT_NE(refused.err.find("--count needs a whole number"), std::string::npos) << refused.err;
    }
    ToolRun negative = RunTool(folder, "sample '" + path + "' --count -1");
    EXPECT_EQ(negative.status, 2);
    EXPECT_NE(negative.err.find("--count must not be negative"), std::string::npos) << negative.err;

    ToolRun written = RunTool(folder, "sample '" + path + "' --count 3");
    // Fatal on failure, since the info run below reads the file written here.
    ASSERT_EQ(written.status, 0) << written.err;
    ToolRun info = RunTool(folder, "info '" + path + "'");
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("version 15, little-endian, with type trees"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("object 3: class 1"), std::string::npos) << info.out;
    EXPECT_EQ(info.err, "");
}
