#include "runtime/foundation/strings/VersionNumber.h"

namespace
{
struct ReleaseTypeRow
{
    char letter; // lower case; the upper-case letter maps the same
    uint32_t code;
};

// Release type letters in version order: alpha < beta < final/release < patch.
const ReleaseTypeRow kReleaseTypeCodes[] = {
    {'a', 4}, {'b', 6}, {'d', 2}, {'f', 8}, {'r', 8}, {'p', 10},
};

uint32_t Digit(char c)
{
    return uint32_t((unsigned char)c - '0') % 10u;
}
} // namespace

uint32_t ReleaseTypeCode(char letter)
{
    char lower = (letter >= 'A' && letter <= 'Z') ? char(letter - 'A' + 'a') : letter;
    for (const ReleaseTypeRow& row : kReleaseTypeCodes)
        if (row.letter == lower)
            return row.code;
    return 0;
}

uint32_t PackVersionString(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;

    const char* p = text;
    uint32_t majorTens = 0;
    uint32_t majorUnits = Digit(p[0]);
    if (p[1] >= '0' && p[1] <= '8')
    {
        majorTens = majorUnits;
        majorUnits = Digit(p[1]);
        p += 2;
    }
    else
        p += 1;

    uint32_t minor = 0;
    uint32_t patch = 0;
    if (p[0] == '.' && p[1] != '\0')
    {
        minor = Digit(p[1]);
        p += 2;
        if (p[0] == '.' && p[1] != '\0')
        {
            patch = Digit(p[1]);
            p += 2;
        }
    }
    // A text that ends here, or with a lone '.', is a release.
    if (p[0] == '.' && p[1] == '\0')
        ++p;
    char type = 'r';
    uint32_t number = 0;
    if (*p != '\0')
    {
        type = *p++;
        // Up to three characters taken as digits, unchecked.
        for (int i = 0; i < 3 && *p != '\0'; ++i, ++p)
            number = number * 10u + uint32_t(int((unsigned char)*p) - '0');
    }

    return (majorTens % 10u) << 28 | (majorUnits % 10u) << 24 | minor << 20 | patch << 16 |
           ReleaseTypeCode(type) << 12 | (number / 100u % 10u) << 8 | (number / 10u % 10u) << 4 |
           (number % 10u);
}
