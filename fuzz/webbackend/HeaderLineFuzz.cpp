// Reads arbitrary bytes as the header lines of a response, split at line
// feeds as the transfer gets them: every line must read as a status line,
// the end, a field or no field, and a field that reads must be one the
// engine can take whole (a token name, a value without line breaks or NULs
// or surrounding blanks), with a status of three digits at most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/webconnection/WWWConnection.h"

namespace
{
bool IsToken(std::string_view name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (c <= 32 || c >= 127 ||
            std::string_view("\"(),/:;<=>?@[\\]{}").find(char(c)) != std::string_view::npos)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty())
    {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        int64_t status = -1;
        std::string_view name, value;
        switch (TavroWWWReadHeaderLine(line, status, name, value))
        {
        case TavroWWWHeaderLine::kStatus:
            if (status < 0 || status > 9999)
                std::abort();
            break;
        case TavroWWWHeaderLine::kField:
            if (!IsToken(name) ||
                value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos ||
                (!value.empty() && (value.front() == ' ' || value.back() == ' ')))
                std::abort();
            break;
        case TavroWWWHeaderLine::kEnd:
        case TavroWWWHeaderLine::kSkipped:
            break;
        }
    }
    return 0;
}
