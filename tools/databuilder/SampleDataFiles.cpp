/*
 * Turns the build's comma-separated stem macros into lists, and gives the file writers one shared
 * way to save a file and report a failure.
 */
#include "tools/databuilder/SampleDataFiles.h"

namespace databuilder
{
namespace
{
// The stems of a comma-separated list of what artgen drew, in build order.
std::vector<std::string> StemList(const std::string& list)
{
    std::vector<std::string> stems;
    size_t start = 0;
    while (start < list.size())
    {
        size_t comma = list.find(',', start);
        size_t end = comma == std::string::npos ? list.size() : comma;
        // Empty entries are dropped: "a,,b" gives a and b, and an empty list gives no stems.
        if (end > start)
            stems.push_back(list.substr(start, end - start));
        // After the last entry start becomes the size plus one, which ends the loop.
        start = end + 1;
    }
    return stems;
}
} // namespace

std::vector<std::string> AtlasStems()
{
    return StemList(TAVRO_GAME_ART_STEMS);
}

std::vector<std::string> FontStems()
{
    return StemList(TAVRO_GAME_FONT_STEMS);
}

bool Write(const SerializedFileWriter& writer, const std::string& folder, const char* name,
           std::string& error)
{
    std::string path = folder + "/" + name;
    if (writer.WriteToFile(path.c_str()))
        return true;
    error = "cannot write " + path;
    return false;
}
} // namespace databuilder
