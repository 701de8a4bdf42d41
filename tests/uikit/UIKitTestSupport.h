/*
 * Gives tests a scratch folder, a record of the console output and whole-file reading and writing.
 * The recorded text is one static string fed by one global hook, so two captures must not overlap:
 * starting a second clears what the first collected, and whichever ends first removes the hook for
 * both.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "runtime/foundation/logging/Logging.h"

// A folder of its own under the system temporary folder, removed with
// everything in it when the test ends.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/tavro-shell-XXXXXX";
        // mkdtemp puts the real name over the six X in place, so the pattern is the folder's path
        // only after this call.
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        m_Path = pattern;
    }
    ~ScratchFolder() { EXPECT_EQ(std::system(("rm -rf '" + m_Path + "'").c_str()), 0); }
    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Collects what the engine reports while it lives.
class ReportCapture
{
public:
    ReportCapture()
    {
        Text().clear();
        SetConsoleOutputHook(&ReportCapture::Hook);
    }
    ~ReportCapture() { SetConsoleOutputHook(nullptr); }
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    bool Contains(const std::string& piece) const { return Text().find(piece) != std::string::npos; }

private:
    static int Hook(int, const char* format, va_list arguments)
    {
        char buffer[8192];
        // A message longer than 8191 characters is cut to fit the buffer.
        std::vsnprintf(buffer, sizeof(buffer), format, arguments);
        Text() += buffer;
        return 0;
    }
};

inline std::string ReadAll(const std::string& path)
{
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    // Keeps a file that cannot be opened apart from an empty one, which gives an empty string.
    if (file == nullptr)
        return "<missing>";
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

inline void WriteAll(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    // Leaves only this function, which must return void for it; the calling test runs on.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}
