/*
 * Registers BoneWeight with the runtime, with its eight private fields and their accessors, and
 * implements its boxed comparison. The accessors and the hash are inline in the header; Equals is
 * the one member with its body here.
 */
#include "managed/engine/math/BoneWeight.h"

namespace TavroEngine
{

namespace
{
// The weights come before the indices, as in the struct. The engine takes the same eight fields,
// so the order must not change on one side alone.
pravik::FieldInfo kBoneWeightFields[] = {
    PRAVIK_FIELD(BoneWeight, m_Weight0, pravik::kFieldPrivate),
    PRAVIK_FIELD(BoneWeight, m_Weight1, pravik::kFieldPrivate),
    PRAVIK_FIELD(BoneWeight, m_Weight2, pravik::kFieldPrivate),
    PRAVIK_FIELD(BoneWeight, m_Weight3, pravik::kFieldPrivate),
    PRAVIK_FIELD(BoneWeight, m_BoneIndex0, pravik::kFieldPrivate),
    PRAVIK_FIELD(BoneWeight, m_BoneIndex1, pravik::kFieldPrivate),
    PRAVIK_FIELD(BoneWeight, m_BoneIndex2, pravik::kFieldPrivate),
    PRAVIK_FIELD(BoneWeight, m_BoneIndex3, pravik::kFieldPrivate),
};
pravik::MethodInfo kBoneWeightMethods[] = {
    PRAVIK_METHOD(BoneWeight, get_weight0, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, set_weight0, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, get_weight1, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, set_weight1, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, get_weight2, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, set_weight2, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, get_weight3, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, set_weight3, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, get_boneIndex0, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, set_boneIndex0, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, get_boneIndex1, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, set_boneIndex1, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, get_boneIndex2, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, set_boneIndex2, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, get_boneIndex3, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, set_boneIndex3, kAccessorMethod),
    PRAVIK_METHOD(BoneWeight, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(BoneWeight, Equals, kOverrideMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(BoneWeight, {.image = "TavroEngine.dll",
                                      .nameSpace = "TavroEngine",
                                      .name = "BoneWeight",
                                      .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                      .fields = kBoneWeightFields,
                                      .methods = kBoneWeightMethods});

bool BoneWeight::Equals(pravik::Object* other) const
{
    // A null result, meaning no BoneWeight to compare with, makes the test below return false
    // before b is read.
    const BoneWeight* b = UnboxedAs<BoneWeight>(other);
    // Slots are compared one by one, so order counts: bones 1, 2 with weights 0.5, 0.5 differ from
    // bones 2, 1 with the same weights, though the influences are the same.
    if (!b || m_BoneIndex0 != b->m_BoneIndex0 || m_BoneIndex1 != b->m_BoneIndex1 ||
        m_BoneIndex2 != b->m_BoneIndex2 || m_BoneIndex3 != b->m_BoneIndex3)
        return false;
    // Compared exactly, so weights that differ by a single rounding step make the two values
    // unequal.
    Vector4 mine(m_Weight0, m_Weight1, m_Weight2, m_Weight3);
    return mine.EqualsExactly(Vector4(b->m_Weight0, b->m_Weight1, b->m_Weight2, b->m_Weight3));
}

} // namespace TavroEngine
