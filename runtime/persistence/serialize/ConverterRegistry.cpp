/*
 * Lets a field stored as one scalar type be read as another, through a table of functions keyed by
 * the two type names. RegisterAllowedTypeConversions fills the table from the integer lists and
 * three floating-point cases, and FindConverter looks a pair up, giving null when there is no
 * conversion. The table has no lock, so registering and clearing must not overlap with lookups.
 */
#include "runtime/persistence/serialize/ConverterRegistry.h"

#include <cstring>
#include <map>
#include <utility>

#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"

namespace
{
// Compares the text, not the pointers, so equal names held at different addresses find the same
// converter.
struct KeyLess
{
    bool operator()(const std::pair<const char*, const char*>& a,
                    const std::pair<const char*, const char*>& b) const
    {
        int byStored = std::strcmp(a.first, b.first);
        if (byStored != 0)
            return byStored < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};
using ConverterKey = std::pair<const char*, const char*>;
using ConverterMap =
    std::map<ConverterKey, TypeConverter, KeyLess,
             LabelAllocator<std::pair<const ConverterKey, TypeConverter>, kMemSerialization>>;

ConverterMap& GetConverters()
{
    // Created on first use and never deleted; ClearConverters empties it but keeps the map itself.
    static ConverterMap* map = TavroNew<ConverterMap>(kMemSerialization);
    return *map;
}

// The integer types that convert into each other, with how their stored bits extend.
struct IntegerType
{
    const char* name;
    uint32_t bytes;
    bool isSigned;
};
const IntegerType kIntegerSources[] = {
    {"UInt64", 8, false}, {"int", 4, true},    {"unsigned int", 4, false}, {"UInt16", 2, false},
    {"SInt16", 2, true},  {"UInt8", 1, false}, {"SInt8", 1, true},         {"bool", 1, false},
};
const IntegerType kIntegerTargets[] = {
    {"UInt64", 8, false},       {"SInt64", 8, true},  {"int", 4, true},
    {"unsigned int", 4, false}, {"UInt16", 2, false}, {"SInt16", 2, true},
    {"UInt8", 1, false},        {"SInt8", 1, true},   {"bool", 1, false},
};

// The stored value of the current field, extended to 64 bits from its stored width.
template <uint32_t kBytes, bool kSigned> uint64_t ReadStoredInteger(TolerantReadTransfer& transfer)
{
    // Starts at zero so that the bytes above the stored width are clear, which is all an unsigned
    // value needs.
    uint64_t raw = 0;
    transfer.ReadStoredScalar(&raw, kBytes);
    if constexpr (kSigned && kBytes < 8)
    {
        // For a one-byte -2, raw is 0xFE and signBit 0x80; the mask ~0xFF sets the upper 56 bits,
        // giving -2 in 64 bits.
        uint64_t signBit = uint64_t(1) << (kBytes * 8 - 1);
        if (raw & signBit)
            raw |= ~((signBit << 1) - 1);
    }
    return raw;
}

template <uint32_t kBytes, bool kBool> void WriteInteger(void* destination, uint64_t value)
{
    if constexpr (kBool)
    {
        // Tests the whole value, since its low byte alone would turn 256 into false.
        uint8_t flag = value != 0 ? 1 : 0;
        std::memcpy(destination, &flag, 1);
    }
    else
    {
        // Little-endian: the low bytes are the truncated value.
        std::memcpy(destination, &value, kBytes);
    }
}

// Values out of the target's range wrap instead of failing: an int of 300 read as UInt8 gives 44.
template <uint32_t kSourceBytes, bool kSourceSigned, uint32_t kTargetBytes, bool kTargetBool>
bool ConvertInteger(void* destination, TolerantReadTransfer& transfer)
{
    WriteInteger<kTargetBytes, kTargetBool>(destination,
                                            ReadStoredInteger<kSourceBytes, kSourceSigned>(transfer));
    return true;
}

// A stored number of type From read as a To (the floating-point conversions).
template <class From, class To> bool ConvertNumber(void* destination, TolerantReadTransfer& transfer)
{
    From value = 0;
    transfer.ReadStoredScalar(&value, sizeof(From));
    // Precision may be lost: the int 16777217 becomes the float 16777216.
    To result = To(value);
    std::memcpy(destination, &result, sizeof(To));
    return true;
}

// The tables give widths and signs at run time while the converters need them as template
// arguments, so these switches pick the matching instance.
template <uint32_t kSourceBytes, bool kSourceSigned>
TypeConverter IntegerConverterTo(uint32_t targetBytes, bool targetBool)
{
    // Must come before the width switch, as bool shares its one byte with UInt8.
    if (targetBool)
        return &ConvertInteger<kSourceBytes, kSourceSigned, 1, true>;
    switch (targetBytes)
    {
    case 1:
        return &ConvertInteger<kSourceBytes, kSourceSigned, 1, false>;
    case 2:
        return &ConvertInteger<kSourceBytes, kSourceSigned, 2, false>;
    case 4:
        return &ConvertInteger<kSourceBytes, kSourceSigned, 4, false>;
    default:
        return &ConvertInteger<kSourceBytes, kSourceSigned, 8, false>;
    }
}

TypeConverter IntegerConverter(const IntegerType& from, const IntegerType& to)
{
    bool targetBool = std::strcmp(to.name, "bool") == 0;
    switch (from.bytes)
    {
    case 1:
        return from.isSigned ? IntegerConverterTo<1, true>(to.bytes, targetBool)
                             : IntegerConverterTo<1, false>(to.bytes, targetBool);
    case 2:
        return from.isSigned ? IntegerConverterTo<2, true>(to.bytes, targetBool)
                             : IntegerConverterTo<2, false>(to.bytes, targetBool);
    case 4:
        return from.isSigned ? IntegerConverterTo<4, true>(to.bytes, targetBool)
                             : IntegerConverterTo<4, false>(to.bytes, targetBool);
    // The one 8-byte source, UInt64, is unsigned, so no signed case is needed.
    default:
        return IntegerConverterTo<8, false>(to.bytes, targetBool);
    }
}
} // namespace

void RegisterConverter(const char* storedType, const char* requestedType, TypeConverter converter)
{
    // The map keeps the name pointers, not copies, so both strings must outlive the entry.
    // Registering a pair again replaces its converter.
    GetConverters()[{storedType, requestedType}] = converter;
}

TypeConverter FindConverter(const char* storedType, const char* requestedType)
{
    // The key comparison uses strcmp, which cannot take null.
    if (storedType == nullptr || requestedType == nullptr)
        return nullptr;
    ConverterMap& map = GetConverters();
    auto found = map.find({storedType, requestedType});
    return found != map.end() ? found->second : nullptr;
}

void ClearConverters()
{
    GetConverters().clear();
}

void RegisterAllowedTypeConversions()
{
    RegisterConverter("float", "double", &ConvertNumber<float, double>);
    RegisterConverter("double", "float", &ConvertNumber<double, float>);
    RegisterConverter("int", "float", &ConvertNumber<int32_t, float>);
    // Gives 8 x 9 = 72 pairs, among them each source type to itself.
    for (const IntegerType& from : kIntegerSources)
        for (const IntegerType& to : kIntegerTargets)
            RegisterConverter(from.name, to.name, IntegerConverter(from, to));
}
