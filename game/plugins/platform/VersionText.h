#pragma once
// Version texts ("1.10", "iPhone OS 9.3") compared as versions: the runs of
// digits are the fields, read as numbers and compared in order, a missing
// field counting as 0; anything else in the text is ignored. As plain texts
// "1.10" would sort before "1.9".
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace game
{

class VersionText final : public pravik::Object
{
    PRAVIK_OBJECT(VersionText, pravik::Object)
public:
    // Below 0, 0 or above 0 as a is older than, the same as or newer than b;
    // a none text has no fields.
    static int32_t Compare(System::String* a, System::String* b);
};

} // namespace game
