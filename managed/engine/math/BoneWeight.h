/*
 * Holds four pairs of weight and bone index as a plain value with accessors, a hash and an exact
 * comparison. Weight n belongs to index n, and the setters store what they get: nothing here sorts
 * the pairs, limits the weights or makes them add up to one.
 */
#pragma once
// TavroEngine.BoneWeight: the four bone influences of one skinned vertex,
// crossing to the engine with the same eight fields.
#include <cstdint>

#include "managed/engine/math/Vector4.h"

namespace TavroEngine
{

struct BoneWeight
{
    float m_Weight0, m_Weight1, m_Weight2, m_Weight3;
    int32_t m_BoneIndex0, m_BoneIndex1, m_BoneIndex2, m_BoneIndex3;

    float get_weight0() const { return m_Weight0; }
    void set_weight0(float value) { m_Weight0 = value; }
    float get_weight1() const { return m_Weight1; }
    void set_weight1(float value) { m_Weight1 = value; }
    float get_weight2() const { return m_Weight2; }
    void set_weight2(float value) { m_Weight2 = value; }
    float get_weight3() const { return m_Weight3; }
    void set_weight3(float value) { m_Weight3 = value; }
    int32_t get_boneIndex0() const { return m_BoneIndex0; }
    void set_boneIndex0(int32_t value) { m_BoneIndex0 = value; }
    int32_t get_boneIndex1() const { return m_BoneIndex1; }
    void set_boneIndex1(int32_t value) { m_BoneIndex1 = value; }
    int32_t get_boneIndex2() const { return m_BoneIndex2; }
    void set_boneIndex2(int32_t value) { m_BoneIndex2 = value; }
    int32_t get_boneIndex3() const { return m_BoneIndex3; }
    void set_boneIndex3(int32_t value) { m_BoneIndex3 = value; }
    // Mixes the eight fields that Equals compares, each with a different shift so that swapped
    // values tend to hash differently. For indices 1, 2, 4, 6 the index part is 1 ^ 8 ^ 1 ^ 3 =
    // 11. Right shifts drop low bits, so a third index of 0 to 3 adds nothing.
    int32_t GetHashCode() const
    {
        return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
               (FloatHash(m_Weight0) << 5) ^ (FloatHash(m_Weight1) << 4) ^ (FloatHash(m_Weight2) >> 4) ^
               (FloatHash(m_Weight3) >> 3);
    }
    // Indices 0 to 3 first, then the weights as a Vector4, exactly.
    bool Equals(pravik::Object* other) const;
};
PRAVIK_VALUE_TYPE(BoneWeight);

} // namespace TavroEngine
