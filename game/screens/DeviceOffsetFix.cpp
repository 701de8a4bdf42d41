/*
 * Lowers its object once, in Start, if the graphics device type matches kShiftedDeviceType, and
 * leaves it alone otherwise. The rest describes this class and four nearly empty ones to the
 * runtime, each through a method table and a class definition that refers to it.
 */
#include "game/screens/DeviceOffsetFix.h"

#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/rendering/SystemInfo.h"

namespace game
{

void DeviceOffsetFix::Start()
{
    if (TavroEngine::SystemInfo::get_graphicsDeviceType() != kShiftedDeviceType)
        return;
    TavroEngine::Transform* moved = get_transform();
    // The shift is relative to the current local position, so y 1.50 becomes 1.49 while x and z
    // stay. It adds up: running Start twice would lower the object twice.
    TavroEngine::Vector3 position = moved->get_localPosition();
    position.y -= kShift;
    moved->set_localPosition(position);
}

namespace
{
pravik::MethodInfo kFixMethods[] = {
    PRAVIK_CTOR(DeviceOffsetFix, kPublicMethod),
    PRAVIK_METHOD(DeviceOffsetFix, Start, kPrivateMethod),
};
pravik::MethodInfo kSilentMethods[] = {PRAVIK_CTOR(SilentBehaviour, kPublicMethod)};
pravik::MethodInfo kEmptyMethods[] = {PRAVIK_CTOR(EmptyRecord, kPublicMethod)};
pravik::MethodInfo kSecondEmptyMethods[] = {PRAVIK_CTOR(SecondEmptyRecord, kPublicMethod)};
pravik::MethodInfo kAttributeMethods[] = {PRAVIK_CTOR(SoundMemberAttribute, kPublicMethod)};
} // namespace

PRAVIK_DEFINE_CLASS(DeviceOffsetFix,
                    {.image = kGameImage, .name = "DeviceOffsetFix", .methods = kFixMethods});
PRAVIK_DEFINE_CLASS(SilentBehaviour,
                    {.image = kGameImage, .name = "SilentBehaviour", .methods = kSilentMethods});
PRAVIK_DEFINE_CLASS(EmptyRecord, {.image = kGameImage, .name = "EmptyRecord", .methods = kEmptyMethods});
PRAVIK_DEFINE_CLASS(SecondEmptyRecord,
                    {.image = kGameImage, .name = "SecondEmptyRecord", .methods = kSecondEmptyMethods});
PRAVIK_DEFINE_CLASS(SoundMemberAttribute,
                    {.image = kGameImage, .name = "SoundMemberAttribute", .methods = kAttributeMethods});

} // namespace game
