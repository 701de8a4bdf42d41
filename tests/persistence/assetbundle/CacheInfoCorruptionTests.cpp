#include <gtest/gtest.h>

#include <string>

#include "tests/persistence/assetbundle/CacheTestSupport.h"

namespace
{
const std::string kEntryInfo = "-1\n1700000000\n2\n__data\nother\n";
const std::string kCacheInfo = "1712960000\n1\n1700000000\n";

size_t CountLines(const std::string& text)
{
    size_t lines = 1;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

// Every truncation of the text, then seeded flips of single bits.
std::vector<std::string> DamagedVariants(const std::string& text, uint32_t seed)
{
    std::vector<std::string> variants;
    for (size_t length = 0; length < text.size(); ++length)
        variants.push_back(text.substr(0, length));
    uint32_t state = seed;
    for (int i = 0; i < 200; ++i)
    {
        state = state * 1664525u + 1013904223u;
        std::string flipped = text;
        flipped[(state >> 8) % flipped.size()] ^= char(1u << ((state >> 4) % 8));
        variants.push_back(flipped);
    }
    return variants;
}
} // namespace

TEST(CacheInfoCorruption, DamagedInfoTextsAreReadWithinTheirLines)
{
    for (const std::string& text : DamagedVariants(kEntryInfo, 7))
    {
        uint64_t time = 0;
        EngineStringList names;
        bool read = ParseEntryInfo(text.data(), text.size(), time, &names);
        EXPECT_LE(names.size(), CountLines(text)) << text;
        if (read)
        {
            EXPECT_TRUE(ParseEntryInfo(text.data(), text.size(), time, nullptr)) << text;
        }
    }
    for (const std::string& text : DamagedVariants(kCacheInfo, 11))
    {
        uint64_t expiration = 0;
        uint64_t oldest = 0;
        ParseCacheInfo(text.data(), text.size(), expiration, oldest);
    }
}

TEST(CacheInfoCorruption, DamagedEntryFilesKeepTheirEntriesByTheTimeTheyStillTell)
{
    TemporaryLibrary library;
    uint64_t now = SecondsNow();
    const std::string recent = "-1\n" + std::to_string(now - 10 * kSecondsPerDay) + "\n1\n__data\n";
    // Every truncation of a recent entry's file: a text that still gives a
    // time keeps it (or, cut to an old-looking time, expires the entry); one
    // that gives none leaves the entry undated, counted and first to go.
    size_t expected = 0;
    std::vector<std::string> folders;
    for (size_t length = 0; length < recent.size(); ++length)
    {
        std::string text = recent.substr(0, length);
        std::string folder = library.MakeEntry("entry" + std::to_string(length), 10, -1);
        WriteTestFile(folder + "/__info", text);
        uint64_t time = 0;
        if (!ParseEntryInfo(text.data(), text.size(), time, nullptr))
            time = 0;
        bool expired = time > 0 && time < now - Cache::kExpirationDelaySeconds;
        expected += expired ? 0 : 1;
        folders.push_back(expired ? "" : folder);
    }
    ASSERT_TRUE(CreateDirectoryRecursive(library.SharedFolder().c_str()));
    WriteTestFile(library.SharedFolder() + "/__info", "\n\n\n");

    ReportCapture log;
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitForIndex();
    EXPECT_EQ(cache.GetEntries().size(), expected);
    for (const std::string& folder : folders)
        if (!folder.empty())
        {
            EXPECT_TRUE(DirectoryExistsAtPath(folder.c_str())) << folder;
        }
    // A cache info file without a line leaves the expiration a full delay away.
    EXPECT_GE(cache.GetExpirationTime(), now + Cache::kExpirationDelaySeconds);
    EXPECT_EQ(log.Count(), 0u);
}
