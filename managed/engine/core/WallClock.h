#pragma once
// TavroEngine.WallClock: the calendar clock the GUI times key repeats and
// drags with.
#include "platform/pravik/DateTime.h"

namespace TavroEngine
{

class WallClock final : public pravik::Object
{
    PRAVIK_OBJECT(WallClock, pravik::Object)
public:
    // The local current time of the class library.
    static System::DateTime get_now();

    static void StaticConstructor();
    // 1970-01-01 00:00:00 UTC, set by the static initialiser.
    static System::DateTime s_Epoch;
};

} // namespace TavroEngine
