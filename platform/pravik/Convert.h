#pragma once
// System.Convert's Base64 conversions (standard alphabet, "=" padding).
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace System
{

class Convert final : public pravik::Object
{
    PRAVIK_OBJECT(Convert, pravik::Object)
public:
    // A null array raises ArgumentNullException.
    static String* ToBase64String(pravik::Array<uint8_t>* bytes);
    // White space is skipped; anything else outside the alphabet, a length
    // that is no multiple of four or misplaced padding raises
    // FormatException. A null text raises ArgumentNullException.
    static pravik::Array<uint8_t>* FromBase64String(String* text);
};

} // namespace System
