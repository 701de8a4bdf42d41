/*
 * Makes a uniquely named folder for a test, removes it with its contents at the end, and writes or
 * reads whole files for the test. Failures to create or remove the folder are reported as test
 * failures.
 */
#include "tests/support/TemporaryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

namespace
{
std::string DefaultParent()
{
    const char* base = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over like an unset one.
    return base != nullptr && base[0] == '/' ? base : "/tmp";
}
} // namespace

TemporaryFolder::TemporaryFolder() : TemporaryFolder(DefaultParent()) {}

TemporaryFolder::TemporaryFolder(const std::string& parent)
{
    std::string pattern = parent + "/tavro-test-XXXXXX";
    // mkdtemp replaces the six X in place, so the pattern holds the real path afterwards.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    m_Path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // Symbolic links are removed, never followed.
    std::error_code error;
    // The overload with an error code reports failure without throwing from the destructor.
    std::filesystem::remove_all(m_Path, error);
    EXPECT_FALSE(error) << m_Path << ": " << error.message();
}

void WriteTestFile(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string ReadTestFile(const std::string& path)
{
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "<missing>";
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}
