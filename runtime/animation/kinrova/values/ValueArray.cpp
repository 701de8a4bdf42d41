/*
 * Builds, copies, masks and frees value arrays whose layout is described by a ValueArrayConstant.
 * An entry's type picks one of six per-kind arrays and its m_Index picks the slot there, so the
 * position of an entry in the constant and the slot of its value are different numbers. Creation
 * counts the entries per kind, sizes the arrays from those counts and, if an allocation fails,
 * frees the partly built object and returns null. Values, masks and weights share this path
 * through templates, with masks and weights leaving the bool pair empty. Copies run either slot by
 * slot within a kind or entry by entry through an index map.
 */
#include "runtime/animation/kinrova/values/ValueArray.h"

#include <algorithm>
#include <cstring>

#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/memory/BlobAllocation.h"

namespace kinrova
{
using memory::Allocator;

// Builds a constant whose entries share one type, so slot i of that kind belongs to entry i.
// Identifiers start at 0 and are left for the caller to fill in. Returns null when either
// allocation fails.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, Allocator& allocator)
{
    ValueArrayConstant* constant = memory::NewRecord<ValueArrayConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    if (!memory::NewArray(allocator, constant->m_ValueArray.data, count))
    {
        // The record already exists here, so it has to be released along with the failed array.
        DestroyValueArrayConstant(constant, allocator);
        return nullptr;
    }
    // The count is set only once the array exists, so a record that failed halfway is not given a
    // count without entries behind it.
    constant->m_ValueArray.count = count;
    for (uint32_t i = 0; i < count; ++i)
        constant->m_ValueArray[i] = ValueConstant{0, 0, type, i};
    return constant;
}

// Type 0 is a placeholder: the memcpy overwrites the whole of each entry, including the type and
// index that creation wrote. The caller owns the result, which is null when memory runs out.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, Allocator& allocator)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(0, source.m_ValueArray.count, allocator);
    if (constant != nullptr && source.m_ValueArray.count != 0)
        std::memcpy(constant->m_ValueArray.begin(), source.m_ValueArray.begin(),
                    sizeof(ValueConstant) * source.m_ValueArray.count);
    return constant;
}

// Accepts null. The entry array goes first because its pointer is stored inside the record.
void DestroyValueArrayConstant(ValueArrayConstant* constant, Allocator& allocator)
{
    if (constant == nullptr)
        return;
    memory::FreePiece(allocator, constant->m_ValueArray.data);
    allocator.Deallocate(constant);
}

// Linear search that returns the position in the constant, not the slot in a kind's array; to
// reach the value, read m_Type and m_Index of the entry found. With duplicate identifiers the
// lowest position wins.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t i = 0; i < constant->m_ValueArray.count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return int32_t(i);
    return -1;
}

namespace
{
// Number of slots needed per kind; bools and triggers share one number.
struct KindCounts
{
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};

// Tallies entries by type. Types 1, 1, 9, 4, 7 give two floats, two bools (the trigger and the
// bool) and one quaternion. For the slots to fit the arrays sized from this, an entry's m_Index
// must stay below the count of its kind.
KindCounts CountKinds(const ValueArrayConstant& constant)
{
    KindCounts counts;
    for (const ValueConstant& value : constant.m_ValueArray)
        switch (value.m_Type)
        {
        case kBoolType:
        case kTriggerType:
            ++counts.bools;
            break;
        case kIntType:
            ++counts.ints;
            break;
        case kFloatType:
            ++counts.floats;
            break;
        case kPositionType:
            ++counts.positions;
            break;
        case kQuaternionType:
            ++counts.quaternions;
            break;
        case kScaleType:
            ++counts.scales;
            break;
        // An unlisted type gets no storage, and CopyEntry likewise ignores it.
        default:
            break;
        }
    return counts;
}

// Allocates the arrays of one shape; false when the allocator ran out.
template <class Pairs, size_t VectorAlignment>
bool AllocatePairs(Pairs& pairs, const KindCounts& counts, bool withBools, Allocator& allocator)
{
    // Counts are written for the six kinds before anything is allocated, since the allocations
    // below read them.
    pairs.m_BoolCount = withBools ? counts.bools : 0;
    pairs.m_IntCount = counts.ints;
    pairs.m_FloatCount = counts.floats;
    pairs.m_PositionCount = counts.positions;
    pairs.m_QuaternionCount = counts.quaternions;
    pairs.m_ScaleCount = counts.scales;
    // The chain stops at the first failure, leaving the later arrays unallocated; CreatePairs then
    // passes the partial object to FreePairs. Only the three vector kinds take the explicit
    // alignment.
    return memory::NewArray(allocator, pairs.m_BoolValues, pairs.m_BoolCount) &&
           memory::NewArray(allocator, pairs.m_IntValues, pairs.m_IntCount) &&
           memory::NewArray(allocator, pairs.m_FloatValues, pairs.m_FloatCount) &&
           memory::NewArray(allocator, pairs.m_PositionValues, pairs.m_PositionCount, VectorAlignment) &&
           memory::NewArray(allocator, pairs.m_QuaternionValues, pairs.m_QuaternionCount, VectorAlignment) &&
           memory::NewArray(allocator, pairs.m_ScaleValues, pairs.m_ScaleCount, VectorAlignment);
}

// Releases the arrays before the record that holds their pointers. It also serves as cleanup for a
// half-allocated object, and null is accepted.
template <class Pairs> void FreePairs(Pairs* pairs, Allocator& allocator)
{
    if (pairs == nullptr)
        return;
    memory::FreePiece(allocator, pairs->m_BoolValues);
    memory::FreePiece(allocator, pairs->m_IntValues);
    memory::FreePiece(allocator, pairs->m_FloatValues);
    memory::FreePiece(allocator, pairs->m_PositionValues);
    memory::FreePiece(allocator, pairs->m_QuaternionValues);
    memory::FreePiece(allocator, pairs->m_ScaleValues);
    allocator.Deallocate(pairs);
}

// Shared constructor for values, masks and weights. The constant is used only for counting, so the
// result keeps no reference to it.
template <class Pairs, size_t VectorAlignment>
Pairs* CreatePairs(const ValueArrayConstant& constant, bool withBools, Allocator& allocator)
{
    Pairs* pairs = memory::NewRecord<Pairs>(allocator);
    if (pairs == nullptr)
        return nullptr;
    if (!AllocatePairs<Pairs, VectorAlignment>(*pairs, CountKinds(constant), withBools, allocator))
    {
        FreePairs(pairs, allocator);
        return nullptr;
    }
    return pairs;
}

template <class T>
void CopyPrefix(const OffsetPtr<T>& source, uint32_t sourceCount, OffsetPtr<T>& destination,
                uint32_t destinationCount)
{
    // The smaller count bounds both sides: with 5 source and 3 destination values, 3 are copied;
    // with 3 and 5, the last two destination values keep their contents.
    const uint32_t count = std::min(sourceCount, destinationCount);
    // memcpy must not be given null pointers even for zero bytes, so an empty kind skips the call.
    if (count != 0)
        std::memcpy(destination.Get(), source.Get(), sizeof(T) * count);
}

template <class T>
void MaskedCopy(const OffsetPtr<T>& source, OffsetPtr<T>& destination, const OffsetPtr<uint8_t>& mask,
                uint32_t count)
{
    // The count comes from the mask, so source and destination must both hold at least that many
    // values. Any nonzero byte selects its value.
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i] != 0)
            destination[i] = source[i];
}

// Moves one value between arrays that may be laid out differently: from.m_Index selects the slot
// read and to.m_Index the slot written. A float at slot 1 of the source can land in slot 0 of the
// destination.
void CopyEntry(const ValueConstant& from, const ValueArray& source, const ValueConstant& to,
               ValueArray& destination)
{
    // Types must match exactly, so a bool does not copy to a trigger although both live in the
    // bool array.
    if (from.m_Type != to.m_Type)
        return;
    switch (from.m_Type)
    {
    case kBoolType:
    case kTriggerType:
        destination.m_BoolValues[to.m_Index] = source.m_BoolValues[from.m_Index];
        break;
    case kIntType:
        destination.m_IntValues[to.m_Index] = source.m_IntValues[from.m_Index];
        break;
    case kFloatType:
        destination.m_FloatValues[to.m_Index] = source.m_FloatValues[from.m_Index];
        break;
    case kPositionType:
        destination.m_PositionValues[to.m_Index] = source.m_PositionValues[from.m_Index];
        break;
    case kQuaternionType:
        destination.m_QuaternionValues[to.m_Index] = source.m_QuaternionValues[from.m_Index];
        break;
    case kScaleType:
        destination.m_ScaleValues[to.m_Index] = source.m_ScaleValues[from.m_Index];
        break;
    default:
        break;
    }
}
} // namespace

ValueArray* CreateValueArray(const ValueArrayConstant& constant, Allocator& allocator)
{
    // Vectors are aligned to 16 bytes, the size of a four-lane float4.
    ValueArray* values = CreatePairs<ValueArray, 16>(constant, true, allocator);
    if (values == nullptr)
        return nullptr;
    // Only quaternions and scales have nonzero defaults; the zero defaults of the other kinds rest
    // on the memory NewArray hands out.
    for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
        values->m_QuaternionValues[i] = math::QuatIdentity();
    for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
        values->m_ScaleValues[i] = math::Splat(1.0f);
    return values;
}

void DestroyValueArray(ValueArray* values, Allocator& allocator)
{
    FreePairs(values, allocator);
}

// Matches values by slot alone, without looking at identifiers, so it is meaningful only where
// both arrays assign their slots alike.
void ValueArrayCopy(const ValueArray& s, ValueArray& d)
{
    CopyPrefix(s.m_BoolValues, s.m_BoolCount, d.m_BoolValues, d.m_BoolCount);
    CopyPrefix(s.m_IntValues, s.m_IntCount, d.m_IntValues, d.m_IntCount);
    CopyPrefix(s.m_FloatValues, s.m_FloatCount, d.m_FloatValues, d.m_FloatCount);
    CopyPrefix(s.m_PositionValues, s.m_PositionCount, d.m_PositionValues, d.m_PositionCount);
    CopyPrefix(s.m_QuaternionValues, s.m_QuaternionCount, d.m_QuaternionValues, d.m_QuaternionCount);
    CopyPrefix(s.m_ScaleValues, s.m_ScaleCount, d.m_ScaleValues, d.m_ScaleCount);
}

void ValueArrayCopyFromSourceEntries(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                     const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                     const int32_t* map)
{
    // The map needs one element per destination entry. With map {2, -1, 0}, destination entry 0
    // reads source entry 2, entry 1 stays as it was and entry 2 reads source entry 0. One source
    // entry may feed several destinations.
    for (uint32_t i = 0; i < destinationConstant.m_ValueArray.count; ++i)
        if (map[i] != -1)
            CopyEntry(sourceConstant.m_ValueArray[size_t(map[i])], source,
                      destinationConstant.m_ValueArray[i], destination);
}

void ValueArrayCopyToDestinationEntries(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                        const ValueArrayConstant& destinationConstant,
                                        ValueArray& destination, const int32_t* map)
{
    // Here the map needs one element per source entry. If two source entries of the right type
    // name the same destination, the later one wins.
    for (uint32_t i = 0; i < sourceConstant.m_ValueArray.count; ++i)
        if (map[i] != -1)
            CopyEntry(sourceConstant.m_ValueArray[i], source,
                      destinationConstant.m_ValueArray[size_t(map[i])], destination);
}

void ValueArrayMaskedCopy(const ValueArray& s, ValueArray& d, const ValueArrayMask& mask)
{
    // Bools are left untouched, since masks carry no bytes for them.
    MaskedCopy(s.m_IntValues, d.m_IntValues, mask.m_IntValues, mask.m_IntCount);
    MaskedCopy(s.m_FloatValues, d.m_FloatValues, mask.m_FloatValues, mask.m_FloatCount);
    MaskedCopy(s.m_PositionValues, d.m_PositionValues, mask.m_PositionValues, mask.m_PositionCount);
    MaskedCopy(s.m_QuaternionValues, d.m_QuaternionValues, mask.m_QuaternionValues, mask.m_QuaternionCount);
    MaskedCopy(s.m_ScaleValues, d.m_ScaleValues, mask.m_ScaleValues, mask.m_ScaleCount);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, Allocator& allocator)
{
    // Mask elements are single bytes, so alignment 1 is enough; a position, quaternion or scale
    // has one byte for the whole vector, not one per lane.
    return CreatePairs<ValueArrayMask, 1>(constant, false, allocator);
}

void DestroyValueArrayMask(ValueArrayMask* mask, Allocator& allocator)
{
    FreePairs(mask, allocator);
}

namespace
{
// Calls f(pointer, count) for the five non-bool kinds of a mask or weights.
template <class Pairs, class F> void ForEachKind(Pairs& pairs, F f)
{
    // The bool pair is skipped because masks and weights are created with a bool count of 0.
    f(pairs.m_IntValues, pairs.m_IntCount);
    f(pairs.m_FloatValues, pairs.m_FloatCount);
    f(pairs.m_PositionValues, pairs.m_PositionCount);
    f(pairs.m_QuaternionValues, pairs.m_QuaternionCount);
    f(pairs.m_ScaleValues, pairs.m_ScaleCount);
}
} // namespace

void ValueArrayMaskFill(ValueArrayMask& mask, uint8_t value)
{
    // The byte is stored as given, and MaskedCopy treats any nonzero value as set.
    ForEachKind(mask,
                [value](OffsetPtr<uint8_t>& bytes, uint32_t count)
                {
                    if (count != 0)
                        std::memset(bytes.Get(), value, count);
                });
}

void ValueArrayMaskCopy(const ValueArrayMask& s, ValueArrayMask& d)
{
    auto copy = [](const OffsetPtr<uint8_t>& from, OffsetPtr<uint8_t>& to, uint32_t count)
    {
        if (count != 0)
            std::memcpy(to.Get(), from.Get(), count);
    };
    // Sizes come from the destination, so the source must have at least as many bytes in each of
    // these kinds.
    copy(s.m_IntValues, d.m_IntValues, d.m_IntCount);
    copy(s.m_FloatValues, d.m_FloatValues, d.m_FloatCount);
    copy(s.m_PositionValues, d.m_PositionValues, d.m_PositionCount);
    copy(s.m_QuaternionValues, d.m_QuaternionValues, d.m_QuaternionCount);
    copy(s.m_ScaleValues, d.m_ScaleValues, d.m_ScaleCount);
}

void ValueArrayMaskAnd(ValueArrayMask& d, const ValueArrayMask& s)
{
    auto combine = [](OffsetPtr<uint8_t>& to, const OffsetPtr<uint8_t>& from, uint32_t count)
    {
        // The combination is bitwise, so two set bytes stay set only if they share a bit: 1 & 1 is
        // 1, but 1 & 2 is 0. The source must cover the destination's counts.
        for (uint32_t i = 0; i < count; ++i)
            to[i] = uint8_t(to[i] & from[i]);
    };
    combine(d.m_IntValues, s.m_IntValues, d.m_IntCount);
    combine(d.m_FloatValues, s.m_FloatValues, d.m_FloatCount);
    combine(d.m_PositionValues, s.m_PositionValues, d.m_PositionCount);
    combine(d.m_QuaternionValues, s.m_QuaternionValues, d.m_QuaternionCount);
    combine(d.m_ScaleValues, s.m_ScaleValues, d.m_ScaleCount);
}

void ValueArrayMaskInvert(ValueArrayMask& mask)
{
    // The result holds only 0 and 1: a byte of 5 becomes 0, and inverting again gives 1 rather
    // than 5.
    ForEachKind(mask,
                [](OffsetPtr<uint8_t>& bytes, uint32_t count)
                {
                    for (uint32_t i = 0; i < count; ++i)
                        bytes[i] = bytes[i] == 0 ? 1 : 0;
                });
}

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, Allocator& allocator)
{
    // Weights are plain floats, hence alignment 4 even for the vector kinds, which have one weight
    // per vector.
    return CreatePairs<ValueArrayWeight, 4>(constant, false, allocator);
}

void DestroyValueArrayWeight(ValueArrayWeight* weights, Allocator& allocator)
{
    FreePairs(weights, allocator);
}

void ValueArrayWeightFill(ValueArrayWeight& weights, float value)
{
    // Overwrites the weights of the five non-bool kinds; a kind with count 0 is passed over by the
    // loop.
    ForEachKind(weights,
                [value](OffsetPtr<float>& floats, uint32_t count)
                {
                    for (uint32_t i = 0; i < count; ++i)
                        floats[i] = value;
                });
}
} // namespace kinrova
