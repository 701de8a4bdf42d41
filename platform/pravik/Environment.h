#pragma once
// System.Environment: what the class library tells of the process.
#include <cstdint>

#include "platform/pravik/Registration.h"

namespace System
{

class Environment final : public pravik::Object
{
    PRAVIK_OBJECT(Environment, pravik::Object)
public:
    // Milliseconds of the monotonic clock, wrapping in 32 bits.
    static int32_t get_TickCount();
};

} // namespace System
