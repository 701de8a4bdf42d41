/*
 * Appends each custom event as one JSON line to a file, after a start with a non-empty key has set
 * the shared flag. The path is worked out anew for every event: a file set by the caller wins,
 * then the environment variable, then the library folder. The file is opened and closed per event,
 * so no handle outlives a call.
 */
#include "platform/uikit/LocalAnalytics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/uikit/ApplicationFolders.h"

namespace
{
bool g_Started = false;
std::string g_File;

void AppendJsonString(std::string& out, const std::string& text)
{
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    // Read as unsigned, so the bytes of UTF-8 sequences, 0x80 and above, are not taken for control
    // characters and pass through unchanged.
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += char(c);
        }
        else if (c < 0x20)
        {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        else
        {
            out += char(c);
        }
    }
    out += '"';
}
} // namespace

std::string UIKitAnalyticsFile()
{
    if (!g_File.empty())
        return g_File;
    if (const char* file = std::getenv("TAVRO_ANALYTICS_FILE"); file != nullptr && *file != '\0')
        return file;
    const std::string library = UIKitGetFolder(kUIKitFolderLibrary);
    return library.empty() ? std::string() : library + "/analytics.jsonl";
}

void UIKitAnalyticsSetFile(const std::string& path)
{
    g_File = path;
    g_Started = false;
}

int UIKitAnalyticsStart(const std::string& applicationKey)
{
    if (applicationKey.empty())
        return kUIKitAnalyticsNoKey;
    g_Started = true;
    return kUIKitAnalyticsOk;
}

int UIKitAnalyticsCustomEvent(const std::string& name,
                              const std::map<std::string, UIKitAnalyticsValue>& parameters)
{
    if (!g_Started)
        return kUIKitAnalyticsNotStarted;
    std::string line = "{\"event\":";
    AppendJsonString(line, name);
    line += ",\"parameters\":{";
    bool first = true;
    for (const auto& [key, value] : parameters)
    {
        if (!first)
            line += ',';
        first = false;
        AppendJsonString(line, key);
        line += ':';
        // Seventeen significant digits bring a double back exactly when read. JSON has no infinity
        // or NaN, so those are written as null.
        if (value.isNumber && std::isfinite(value.number))
        {
            char number[32];
            std::snprintf(number, sizeof number, "%.17g", value.number);
            line += number;
        }
        else if (value.isNumber)
        {
            line += "null";
        }
        else
        {
            AppendJsonString(line, value.text);
        }
    }
    line += "}}\n";
    const std::string path = UIKitAnalyticsFile();
    if (path.empty())
        return kUIKitAnalyticsWriteFailed;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << line;
    out.flush();
    // A failed open also leaves the stream in a failed state, so this one test covers opening,
    // writing and flushing.
    return out ? kUIKitAnalyticsOk : kUIKitAnalyticsWriteFailed;
}
