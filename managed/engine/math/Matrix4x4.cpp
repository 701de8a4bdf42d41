/*
 * Registers the 4x4 matrix with the runtime and holds its hashing, exact comparison, text form and
 * construction from position, rotation and scale. That construction is done by the engine through
 * a binding; the element access, transforms and product are inline in the header. The comparisons
 * and the hash work on whole columns, the unit in which the floats are stored.
 */
#include "managed/engine/math/Matrix4x4.h"

#include "managed/engine/core/Binding.h"

namespace TavroEngine
{

namespace
{
// TRS is a static method, so its signature text lists every parameter, the result included as a
// trailing reference.
Binding<void(Vector3&, Quaternion&, Vector3&, Matrix4x4&)>
    s_TRS("TavroEngine.Matrix4x4::INTERNAL_CALL_TRS(TavroEngine.Vector3&,TavroEngine.Quaternion&,TavroEngine."
          "Vector3&,"
          "TavroEngine.Matrix4x4&)");

#define MATRIX_FIELD(name) PRAVIK_FIELD(Matrix4x4, name, pravik::kFieldPublic)
// Listed column by column, in the order the struct declares them, so a field's position here
// equals its element index: m01 is entry 4.
pravik::FieldInfo kMatrix4x4Fields[] = {
    MATRIX_FIELD(m00), MATRIX_FIELD(m10), MATRIX_FIELD(m20), MATRIX_FIELD(m30),
    MATRIX_FIELD(m01), MATRIX_FIELD(m11), MATRIX_FIELD(m21), MATRIX_FIELD(m31),
    MATRIX_FIELD(m02), MATRIX_FIELD(m12), MATRIX_FIELD(m22), MATRIX_FIELD(m32),
    MATRIX_FIELD(m03), MATRIX_FIELD(m13), MATRIX_FIELD(m23), MATRIX_FIELD(m33),
};
#undef MATRIX_FIELD
// get_Item and set_Item each exist for (row, column) and for a flat index, hence the casts that
// select an overload.
pravik::MethodInfo kMatrix4x4Methods[] = {
    PRAVIK_METHOD_AS("get_Item",
                     static_cast<float (Matrix4x4::*)(int32_t, int32_t) const>(&Matrix4x4::get_Item),
                     kAccessorMethod),
    PRAVIK_METHOD_AS("set_Item",
                     static_cast<void (Matrix4x4::*)(int32_t, int32_t, float)>(&Matrix4x4::set_Item),
                     kAccessorMethod),
    PRAVIK_METHOD_AS("get_Item", static_cast<float (Matrix4x4::*)(int32_t) const>(&Matrix4x4::get_Item),
                     kAccessorMethod),
    PRAVIK_METHOD_AS("set_Item", static_cast<void (Matrix4x4::*)(int32_t, float)>(&Matrix4x4::set_Item),
                     kAccessorMethod),
    PRAVIK_METHOD(Matrix4x4, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(Matrix4x4, Equals, kOverrideMethod),
    PRAVIK_METHOD(Matrix4x4, GetColumn, kPublicMethod),
    PRAVIK_METHOD(Matrix4x4, SetColumn, kPublicMethod),
    PRAVIK_METHOD(Matrix4x4, TransformPoint, kPublicMethod),
    PRAVIK_METHOD(Matrix4x4, TransformPointAffine, kPublicMethod),
    PRAVIK_METHOD(Matrix4x4, TransformVector, kPublicMethod),
    PRAVIK_METHOD(Matrix4x4, get_identity, kAccessorMethod),
    PRAVIK_METHOD(Matrix4x4, SetFromTranslationRotationScale, kPublicMethod),
    PRAVIK_METHOD(Matrix4x4, FromTranslationRotationScale, kPublicMethod),
    PRAVIK_METHOD(Matrix4x4, INTERNAL_CALL_TRS, pravik::kMethodPrivate),
    PRAVIK_METHOD(Matrix4x4, ToString, kOverrideMethod),
    PRAVIK_METHOD(Matrix4x4, op_Multiply, kAccessorMethod),
    PRAVIK_METHOD(Matrix4x4, op_Equality, kAccessorMethod),
    PRAVIK_METHOD(Matrix4x4, op_Inequality, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Matrix4x4, {.image = "TavroEngine.dll",
                                     .nameSpace = "TavroEngine",
                                     .name = "Matrix4x4",
                                     .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                     .fields = kMatrix4x4Fields,
                                     .methods = kMatrix4x4Methods});

// The differing shifts make the hash depend on column order. Column hashes 1, 1, 4, 2 combine as 1
// ^ 4 ^ 1 ^ 1 = 5, while swapping the first and third gives 4 ^ 4 ^ 0 ^ 1 = 1.
int32_t Matrix4x4::GetHashCode() const
{
    return GetColumnUnchecked(0).GetHashCode() ^ (GetColumnUnchecked(1).GetHashCode() << 2) ^
           (GetColumnUnchecked(2).GetHashCode() >> 2) ^ (GetColumnUnchecked(3).GetHashCode() >> 1);
}

// Can disagree with operator==, which uses Vector4's own equality: a matrix holding a NaN equals
// its copy here but not there. An argument from which no matrix can be unboxed gives false.
bool Matrix4x4::Equals(pravik::Object* other) const
{
    const Matrix4x4* m = UnboxedAs<Matrix4x4>(other);
    if (!m)
        return false;
    for (int c = 0; c < 4; ++c)
    {
        if (!GetColumnUnchecked(c).EqualsExactly(m->GetColumnUnchecked(c)))
            return false;
    }
    return true;
}

Matrix4x4 Matrix4x4::get_identity()
{
    // The empty braces zero all sixteen floats; without them the off-diagonal elements would be
    // indeterminate.
    Matrix4x4 m{};
    m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
    return m;
}

void Matrix4x4::INTERNAL_CALL_TRS(Vector3& position, Quaternion& rotation, Vector3& scale, Matrix4x4& result)
{
    s_TRS(position, rotation, scale, result);
}

Matrix4x4 Matrix4x4::FromTranslationRotationScale(Vector3 position, Quaternion rotation, Vector3 scale)
{
    Matrix4x4 result{};
    // The binding takes non-const references, and the by-value parameters supply them, so the
    // caller's arguments stay out of the engine's reach.
    INTERNAL_CALL_TRS(position, rotation, scale, result);
    return result;
}

System::String* Matrix4x4::ToString() const
{
    // Prints rows although memory holds columns, so the arguments are named one by one instead of
    // walked through Data(). The translation appears at the end of the first three lines, and the
    // last row also ends in a newline.
    return System::String::Format("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                  "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                                  m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32,
                                  m33);
}

} // namespace TavroEngine
