#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/math/Simd.h"
#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/memory/BlobArray.h"
#include "runtime/animation/kinrova/memory/OffsetPtr.h"

// Typed bags of controlling and animated values: controller parameters and
// the generic properties of clips, described by a constant that gives each
// value an identifier (a name hash), a type and its index in the array of its
// kind.
namespace kinrova
{
using math::float4;

enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9, // stored as a bool
};

// One described value (16 bytes). m_TypeID is carried for the writer and
// never read.
struct ValueConstant
{
    uint32_t m_ID;
    uint32_t m_TypeID;
    uint32_t m_Type;
    uint32_t m_Index;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Scalar(m_ID, "m_ID");
        transfer.Scalar(m_TypeID, "m_TypeID");
        transfer.Scalar(m_Type, "m_Type");
        transfer.Scalar(m_Index, "m_Index");
    }
};
static_assert(sizeof(ValueConstant) == 16);

struct ValueArrayConstant
{
    BlobArray<ValueConstant> m_ValueArray;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Array(m_ValueArray, "m_ValueCount", "m_ValueArray");
    }
};

// The six (count, values) pairs of a value array, a mask (a byte per value)
// or a weight array (a float per value), in their serialized order.
template <class Bool, class Int, class Float, class Vector> struct ValueArrayPairs
{
    uint32_t m_BoolCount;
    OffsetPtr<Bool> m_BoolValues;
    uint32_t m_IntCount;
    OffsetPtr<Int> m_IntValues;
    uint32_t m_FloatCount;
    OffsetPtr<Float> m_FloatValues;
    uint32_t m_PositionCount;
    OffsetPtr<Vector> m_PositionValues;
    uint32_t m_QuaternionCount;
    OffsetPtr<Vector> m_QuaternionValues;
    uint32_t m_ScaleCount;
    OffsetPtr<Vector> m_ScaleValues;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Scalar(m_BoolCount, "m_BoolCount");
        transfer.ArrayOf(m_BoolValues, m_BoolCount, "m_BoolValues");
        transfer.Scalar(m_IntCount, "m_IntCount");
        transfer.ArrayOf(m_IntValues, m_IntCount, "m_IntValues");
        transfer.Scalar(m_FloatCount, "m_FloatCount");
        transfer.ArrayOf(m_FloatValues, m_FloatCount, "m_FloatValues");
        transfer.Scalar(m_PositionCount, "m_PositionCount");
        transfer.ArrayOf(m_PositionValues, m_PositionCount, "m_PositionValues");
        transfer.Scalar(m_QuaternionCount, "m_QuaternionCount");
        transfer.ArrayOf(m_QuaternionValues, m_QuaternionCount, "m_QuaternionValues");
        transfer.Scalar(m_ScaleCount, "m_ScaleCount");
        transfer.ArrayOf(m_ScaleValues, m_ScaleCount, "m_ScaleValues");
    }
};

// Values (96 bytes); vectors are four lanes, positions and scales use x, y, z.
struct ValueArray : ValueArrayPairs<bool, int32_t, float, float4>
{
};
// A byte per value; the bool pair is always empty (masks never cover bools).
struct ValueArrayMask : ValueArrayPairs<uint8_t, uint8_t, uint8_t, uint8_t>
{
};
// A float per value; the bool pair is always empty.
struct ValueArrayWeight : ValueArrayPairs<float, float, float, float>
{
};
static_assert(sizeof(ValueArray) == 96);

// Constants.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// The first entry with the identifier, or -1 (also for a null or empty constant).
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// Values: false, 0, 0.0, position (0, 0, 0, 0), quaternion (0, 0, 0, 1), scale (1, 1, 1, 1).
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
// Per kind, the first min(source count, destination count) values.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
// map[destination entry] names the source entry, -1 for none; only entries of
// one type copy.
void ValueArrayCopyFromSourceEntries(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                     const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                     const int32_t* map);
// map[source entry] names the destination entry, -1 for none.
void ValueArrayCopyToDestinationEntries(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                        const ValueArrayConstant& destinationConstant,
                                        ValueArray& destination, const int32_t* map);
// Every value whose mask byte is set (arrays without bools).
void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);

// Masks: counts for ints, floats, positions, quaternions and scales, all 0.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
void ValueArrayMaskFill(ValueArrayMask& mask, uint8_t value);
inline void ValueArrayMaskClear(ValueArrayMask& mask)
{
    ValueArrayMaskFill(mask, 0);
}
// Per kind, the destination's count of bytes.
void ValueArrayMaskCopy(const ValueArrayMask& source, ValueArrayMask& destination);
void ValueArrayMaskAnd(ValueArrayMask& destination, const ValueArrayMask& source);
// Set bytes become 0 and clear ones 1 (a bitwise inversion would leave a set
// byte of 1 reading as set).
void ValueArrayMaskInvert(ValueArrayMask& mask);

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator);
void ValueArrayWeightFill(ValueArrayWeight& weights, float value);
} // namespace kinrova
