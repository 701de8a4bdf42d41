#pragma once
// Text helpers of the platform bridge: a printable form of a text that may
// be none, searches with or without case, Base64 of UTF-8 text, and the text
// between two markers.
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace game
{

class StringUtility final : public pravik::Object
{
    PRAVIK_OBJECT(StringUtility, pravik::Object)
public:
    static constexpr const char* kNonePlaceholder = "<null>";

    static System::String* GetPrintableString(System::String* s);
    // Ordinal; with ignoreCase both texts are lower-cased first. A none
    // text raises NullReferenceException, a none value ArgumentNullException.
    static bool Contains(System::String* s, System::String* value, bool ignoreCase);
    static System::String* ToBase64(System::String* s);
    // Text that is no Base64 raises FormatException.
    static System::String* FromBase64(System::String* s);
    // The text after the first start marker up to the first end marker after
    // it; empty when either is missing. None texts raise.
    static System::String* GetTextBetween(System::String* s, System::String* startMarker,
                                          System::String* endMarker, bool ignoreCase);
};

} // namespace game
