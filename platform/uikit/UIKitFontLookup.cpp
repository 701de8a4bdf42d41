/*
 * Asks fontconfig for the closest font to a family and two traits, then accepts the answer only if
 * it really carries that family. The lookup builds a request pattern, matches it against the
 * current configuration and copies the texts it needs into the caller's fixed-size record before
 * the match is destroyed. The configuration is a shared global without a lock: replacing it
 * destroys the one a lookup would be using.
 */
#include "platform/uikit/UIKitFontLookup.h"

#include <cstring>
#include <strings.h>

#include <fontconfig/fontconfig.h>

namespace
{
// The set a lookup runs on: null for fontconfig's own (the machine's fonts).
FcConfig* g_Configuration = nullptr;

void ClearRecord(SystemFontRecord& record)
{
    record.fontName[0] = record.familyName[0] = record.styleName[0] = record.filePath[0] = '\0';
    record.bold = record.italic = false;
}

// Copies a text into a field; false when it does not fit whole.
bool CopyText(char (&field)[SystemFontRecord::kTextSize], const char* text)
{
    size_t length = text != nullptr ? std::strlen(text) : 0;
    // One byte is kept for the terminator: 255 bytes fit and 256 do not. On failure the field is
    // left untouched.
    if (length >= SystemFontRecord::kTextSize)
        return false;
    if (length != 0)
        std::memcpy(field, text, length);
    field[length] = '\0';
    return true;
}

// The text belongs to the pattern and is gone once that is destroyed. An index past the last value
// gives null, which ends the loop over family names below.
const char* StringAt(FcPattern* pattern, const char* object, int index)
{
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, index, &value) == FcResultMatch
               ? reinterpret_cast<const char*>(value)
               : nullptr;
}
} // namespace

bool FindSystemFontFile(const char* familyName, bool bold, bool italic, SystemFontRecord& record)
{
    ClearRecord(record);
    if (familyName == nullptr || familyName[0] == '\0')
        return false;
    // Only fontconfig's own set needs the library's initialization here; a replaced set was
    // already loaded and built.
    if (g_Configuration == nullptr && !FcInit())
        return false;
    FcPattern* request = FcPatternCreate();
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(request, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The matcher expects both substitutions to have been applied: first the configuration's
    // rules, then the defaults for whatever the request still leaves open.
    FcConfigSubstitute(g_Configuration, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(g_Configuration, request, &result);
    FcPatternDestroy(request);
    if (match == nullptr)
        return false;

    // fontconfig always answers with some font; only one that carries the
    // asked family among its family names is an installed font of it.
    const char* family = nullptr;
    // The comparison ignores case, and the font's own spelling is what gets recorded: asking for
    // "dejavu sans" can give "DejaVu Sans".
    for (int i = 0; const char* name = StringAt(match, FC_FAMILY, i); ++i)
        if (strcasecmp(name, familyName) == 0)
        {
            family = name;
            break;
        }
    const char* file = StringAt(match, FC_FILE, 0);
    // Path and family are required. If the path fits but the family does not, the path has already
    // been written, which is why the failing branch clears the record again.
    bool found = family != nullptr && file != nullptr && CopyText(record.filePath, file) &&
                 CopyText(record.familyName, family);
    if (found)
    {
        const char* style = StringAt(match, FC_STYLE, 0);
        const char* fullName = StringAt(match, FC_FULLNAME, 0);
        // Style and full name are optional: a missing style becomes empty, a missing full name
        // falls back to the family, and one that is too long is emptied without failing the
        // lookup.
        if (!CopyText(record.styleName, style))
            record.styleName[0] = '\0';
        if (!CopyText(record.fontName, fullName != nullptr ? fullName : family))
            record.fontName[0] = '\0';
        // These values stand when the match lacks the property. The traits come from the font
        // found, not from the request: asking for bold in a family with only a regular face
        // succeeds with bold false. Demibold and heavier count as bold, and any slant other than
        // roman as italic.
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        record.bold = weight >= FC_WEIGHT_DEMIBOLD;
        record.italic = slant != FC_SLANT_ROMAN;
    }
    else
        ClearRecord(record);
    FcPatternDestroy(match);
    return found;
}

const char* const* GetPlatformFallbackFontFamilies()
{
    static const char* const kFamilies[] = {
        "Hiragino Kaku Gothic ProN",
        "Heiti TC",
        "Heiti SC",
        "AppleSDGothic Neo",
        "Apple SD Gothic Neo",
        ".Sukhumvit Set UI",
        "AppleGothic",
        "Noto Sans Yi",
        "Helvetica",
        "Helvetica Neue",
        "Arial Hebrew",
        "Kohinoor Devanagari",
        "Kohinoor Bangla",
        "Kohinoor Telugu",
        "Lao Sangam MN",
        ".LastResort",
        nullptr,
    };
    return kFamilies;
}

bool SetSystemFontConfiguration(const char* configurationXML)
{
    if (configurationXML == nullptr)
    {
        if (g_Configuration != nullptr)
            FcConfigDestroy(g_Configuration);
        g_Configuration = nullptr;
        return true;
    }
    // The new set is loaded and built completely before the old one is touched, so a failure has
    // only the new one to destroy.
    FcConfig* configuration = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(configuration, reinterpret_cast<const FcChar8*>(configurationXML),
                                        FcTrue) ||
        !FcConfigBuildFonts(configuration))
    {
        FcConfigDestroy(configuration);
        return false;
    }
    if (g_Configuration != nullptr)
        FcConfigDestroy(g_Configuration);
    g_Configuration = configuration;
    return true;
}
