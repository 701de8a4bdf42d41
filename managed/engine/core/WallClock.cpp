/*
 * Registers the static WallClock class with the managed runtime and returns the class library's
 * current time, after making sure the class's static constructor has run.
 */
#include "managed/engine/core/WallClock.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

System::DateTime WallClock::s_Epoch;

namespace
{
pravik::FieldInfo kWallClockFields[] = {
    PRAVIK_STATIC_FIELD(WallClock, s_Epoch, pravik::kFieldPrivate),
};
pravik::MethodInfo kWallClockMethods[] = {
    PRAVIK_METHOD(WallClock, get_now, kStaticAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(WallClock, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "WallClock",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                .fields = kWallClockFields,
                                .methods = kWallClockMethods,
                                .staticConstructor = &WallClock::StaticConstructor});

void WallClock::StaticConstructor()
{
    s_Epoch = System::DateTime::New(1970, 1, 1, 0, 0, 0, 0, System::DateTimeKind::Utc);
}

System::DateTime WallClock::get_now()
{
    // The returned time does not use s_Epoch; the call keeps the managed rule that a class's
    // static state is set up before its static members run. s_Epoch is UTC while the result is
    // local time, so a plain difference of the two includes the time zone's offset.
    pravik::EnsureClassConstructed(pravik::ClassOf<WallClock>());
    return System::DateTime::get_Now();
}

} // namespace TavroEngine
