/*
 * Registers System.Environment and derives its tick count from the monotonic clock, so changes to
 * the wall clock do not move it.
 */
#include "platform/pravik/Environment.h"

#include <ctime>

namespace System
{

namespace
{
pravik::MethodInfo kEnvironmentMethods[] = {
    PRAVIK_METHOD(Environment, get_TickCount,
                  pravik::kMethodPublic | pravik::kMethodStatic | pravik::kMethodSpecialName),
};
} // namespace

PRAVIK_DEFINE_CLASS(Environment, {.nameSpace = "System",
                                  .name = "Environment",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                  .methods = kEnvironmentMethods});

int32_t Environment::get_TickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened to 64 bits before multiplying, so the seconds do not overflow.
    uint64_t milliseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits: 2147483648 ms, about 24.9 days, reads as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(milliseconds));
}

} // namespace System
