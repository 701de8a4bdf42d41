/*
 * Carries the parts of a rotation that need the engine or the runtime: inversion, Euler
 * conversion, boxed equality, text and type registration. A public call such as Inverse or
 * FromEulerDegrees takes its argument by value, hands it by reference to an INTERNAL_CALL wrapper,
 * and that wrapper calls the matching static binding, which writes its answer into a result
 * parameter. Degrees are converted to radians before a call into the engine and back to degrees
 * after one, so the bindings work in radians throughout.
 */
#include "managed/engine/math/Quaternion.h"

#include "managed/engine/core/Binding.h"

namespace TavroEngine
{

namespace
{
// The template argument and the signature text describe the same parameters, in the same order,
// and have to be changed together. Each & in the text matches a C++ reference, the second one
// being the output.
Binding<void(Quaternion&, Quaternion&)> s_Inverse(
    "TavroEngine.Quaternion::INTERNAL_CALL_Inverse(TavroEngine.Quaternion&,TavroEngine.Quaternion&)");
Binding<void(Quaternion&, Vector3&)> s_ToEulerRad("TavroEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad("
                                                  "TavroEngine.Quaternion&,TavroEngine.Vector3&)");
Binding<void(Vector3&, Quaternion&)>
    s_FromEulerRad("TavroEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(TavroEngine.Vector3&,"
                   "TavroEngine.Quaternion&)");

// Listed in the order the struct declares them, x, y, z, w, in keeping with the sequential layout
// flag below.
pravik::FieldInfo kQuaternionFields[] = {
    PRAVIK_FIELD(Quaternion, x, pravik::kFieldPublic),
    PRAVIK_FIELD(Quaternion, y, pravik::kFieldPublic),
    PRAVIK_FIELD(Quaternion, z, pravik::kFieldPublic),
    PRAVIK_FIELD(Quaternion, w, pravik::kFieldPublic),
};
// ToString, FromEulerDegrees and op_Multiply are overloaded, so a bare member address would be
// ambiguous. The static_cast picks one overload for each entry, and both overloads share one
// registered name.
pravik::MethodInfo kQuaternionMethods[] = {
    PRAVIK_METHOD(Quaternion, get_identity, kAccessorMethod),
    PRAVIK_METHOD(Quaternion, Dot, kPublicMethod),
    PRAVIK_METHOD(Quaternion, Inverse, kPublicMethod),
    PRAVIK_METHOD(Quaternion, INTERNAL_CALL_Inverse, pravik::kMethodPrivate),
    PRAVIK_METHOD_AS("ToString", static_cast<System::String* (Quaternion::*)() const>(&Quaternion::ToString),
                     kOverrideMethod),
    PRAVIK_METHOD_AS(
        "ToString",
        static_cast<System::String* (Quaternion::*)(System::String*) const>(&Quaternion::ToString),
        kPublicMethod),
    PRAVIK_METHOD(Quaternion, get_eulerDegrees, kAccessorMethod),
    PRAVIK_METHOD_AS("FromEulerDegrees",
                     static_cast<Quaternion (*)(float, float, float)>(&Quaternion::FromEulerDegrees),
                     kPublicMethod),
    PRAVIK_METHOD_AS("FromEulerDegrees", static_cast<Quaternion (*)(Vector3)>(&Quaternion::FromEulerDegrees),
                     kPublicMethod),
    PRAVIK_METHOD(Quaternion, Internal_ToEulerRad, pravik::kMethodPrivate),
    PRAVIK_METHOD(Quaternion, INTERNAL_CALL_Internal_ToEulerRad, pravik::kMethodPrivate),
    PRAVIK_METHOD(Quaternion, Internal_FromEulerRad, pravik::kMethodPrivate),
    PRAVIK_METHOD(Quaternion, INTERNAL_CALL_Internal_FromEulerRad, pravik::kMethodPrivate),
    PRAVIK_METHOD(Quaternion, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(Quaternion, Equals, kOverrideMethod),
    PRAVIK_METHOD_AS("op_Multiply",
                     static_cast<Quaternion (*)(Quaternion, Quaternion)>(&Quaternion::op_Multiply),
                     kAccessorMethod),
    PRAVIK_METHOD_AS("op_Multiply", static_cast<Vector3 (*)(Quaternion, Vector3)>(&Quaternion::op_Multiply),
                     kAccessorMethod),
    PRAVIK_METHOD(Quaternion, op_Equality, kAccessorMethod),
    PRAVIK_METHOD(Quaternion, op_Inequality, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Quaternion, {.image = "TavroEngine.dll",
                                      .nameSpace = "TavroEngine",
                                      .name = "Quaternion",
                                      .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                      .fields = kQuaternionFields,
                                      .methods = kQuaternionMethods});

void Quaternion::INTERNAL_CALL_Inverse(Quaternion& rotation, Quaternion& result)
{
    s_Inverse(rotation, result);
}

void Quaternion::INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation, Vector3& result)
{
    s_ToEulerRad(rotation, result);
}

void Quaternion::INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler, Quaternion& result)
{
    s_FromEulerRad(euler, result);
}

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    // Zeroed first, so the components hold defined values when the binding receives the reference.
    // The binding works on this local and on the by-value parameter, so the caller's quaternion is
    // left alone.
    Quaternion result{};
    INTERNAL_CALL_Inverse(rotation, result);
    return result;
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result{};
    INTERNAL_CALL_Internal_ToEulerRad(rotation, result);
    return result;
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result{};
    INTERNAL_CALL_Internal_FromEulerRad(euler, result);
    return result;
}

Vector3 Quaternion::get_eulerDegrees() const
{
    // The binding answers in radians, so the scaling comes last: a component of about 1.5708
    // becomes about 90.
    return Internal_ToEulerRad(*this) * kRad2Deg;
}

Quaternion Quaternion::FromEulerDegrees(float x, float y, float z)
{
    // Scaled before the call because the binding expects radians: 180 becomes about 3.1416. The
    // Vector3 overload does the same, so both forms give the same rotation for the same angles.
    return Internal_FromEulerRad(Vector3(x, y, z) * kDeg2Rad);
}

Quaternion Quaternion::FromEulerDegrees(Vector3 euler)
{
    return Internal_FromEulerRad(euler * kDeg2Rad);
}

bool Quaternion::Equals(pravik::Object* other) const
{
    const Quaternion* q = UnboxedAs<Quaternion>(other);
    // A null q gives false before any component is read. This compares component by component,
    // whereas operator== looks only at the dot product, so the two can disagree: (0, 0, 0, 2) and
    // (0, 0, 0, 1) have a dot product of 2, which passes ==, but their w parts differ here.
    return q && FloatEquals(x, q->x) && FloatEquals(y, q->y) && FloatEquals(z, q->z) && FloatEquals(w, q->w);
}

System::String* Quaternion::ToString() const
{
    return System::String::Format(kVector4Text, x, y, z, w);
}

System::String* Quaternion::ToString(System::String* format) const
{
    // The caller's format is applied to each component separately; the outer pattern only places
    // the four finished strings.
    return System::String::Format("({0}, {1}, {2}, {3})", FormatFloat(x, format), FormatFloat(y, format),
                                  FormatFloat(z, format), FormatFloat(w, format));
}

} // namespace TavroEngine
