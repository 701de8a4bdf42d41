#pragma once
// The white-space separated fields of one line of the toolkit's plain-text
// descriptions (atlases, fonts). Engine-free, so that the readers compile on
// their own into their fuzz targets.
#include <cctype>
#include <string_view>
#include <vector>

namespace game
{

inline std::vector<std::string_view> DescriptionFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
        size_t begin = at;
        while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
        if (at > begin)
            fields.push_back(line.substr(begin, at - begin));
    }
    return fields;
}

} // namespace game
