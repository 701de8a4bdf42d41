/*
 * Registers Ray with the runtime and gives it its text form; the geometry itself is inline in the
 * header.
 */
#include "managed/engine/math/Ray.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// Both fields are private to managed code, which reaches them through the registered getters,
// although the C++ struct leaves them open.
pravik::FieldInfo kRayFields[] = {
    PRAVIK_FIELD(Ray, m_Origin, pravik::kFieldPrivate),
    PRAVIK_FIELD(Ray, m_Direction, pravik::kFieldPrivate),
};
pravik::MethodInfo kRayMethods[] = {
    PRAVIK_METHOD(Ray, get_origin, kAccessorMethod),
    PRAVIK_METHOD(Ray, get_direction, kAccessorMethod),
    PRAVIK_METHOD(Ray, GetPoint, kPublicMethod),
    PRAVIK_METHOD(Ray, ToString, kOverrideMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Ray, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "Ray",
                               .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                               .fields = kRayFields,
                               .methods = kRayMethods});

System::String* Ray::ToString() const
{
    // The vectors are boxed so that Format receives each as one object for one placeholder,
    // instead of three separate floats.
    return System::String::Format("Origin {0}, direction {1}", pravik::Box(m_Origin),
                                  pravik::Box(m_Direction));
}

} // namespace TavroEngine
