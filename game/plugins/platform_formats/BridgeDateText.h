#pragma once
// BridgeDateText: dates as the native bridges exchange them, a text in the
// native side's pattern ("2016-05-01 13:45:00 +0200": the offset without a
// colon) or milliseconds since the Unix epoch.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/DateTime.h"

namespace game
{

class BridgeDateText final : public pravik::Object
{
    PRAVIK_OBJECT(BridgeDateText, pravik::Object)
public:
    // Reads and writes the native pattern; written, its offset has a colon
    // that ToNativeText takes out.
    static constexpr const char* kNativeFormat = "yyyy-MM-dd HH:mm:ss zzz";

    // None gives the zero date; a text that does not match raises
    // FormatException.
    static System::DateTime ToUtcDate(System::String* text, System::String* format);
    static System::DateTime ToLocalDate(System::String* text, System::String* format);
    static System::DateTime NativeTextToUtcDate(System::String* text);
    static System::DateTime NativeTextToLocalDate(System::String* text);
    static System::String* ToNativeText(System::DateTime date);

    // Rounded to whole milliseconds; a UTC date.
    static System::DateTime FromEpochMilliseconds(int64_t milliseconds);
    // Universal time first; truncated toward zero.
    static int64_t ToEpochMilliseconds(System::DateTime date);
};

} // namespace game
