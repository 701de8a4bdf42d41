#pragma once
// The records of one stored entry: its collection code, its decoded header
// and where it lies in its data set.
//
// An entry: 0x7E, the tag (string), the length L of everything after the
// length field, the header (0x7F when the body is encrypted, the collection
// code unless a single value, 0xFF, the value type hash, for a dictionary the
// key type hash), the body and the terminator 0x7B.
#include <cstdint>

#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace game
{

enum class VaultCollectionKind : uint8_t
{
    Single = 0x7C,
    Array = 0x51,
    Dictionary = 0x52,
    List = 0x53,
    HashSet = 0x54,
    Queue = 0x55,
    Stack = 0x56,
};
PRAVIK_ENUM(VaultCollectionKind);

namespace vault
{
inline constexpr uint8_t kEntryMarker = 0x7E;
inline constexpr uint8_t kTerminator = 0x7B;
inline constexpr uint8_t kEncryptedMark = 0x7F;
inline constexpr uint8_t kEndOfCodes = 0xFF;
} // namespace vault

struct VaultHeader
{
    uint8_t collectionType; // a VaultCollectionKind code
    int32_t keyType;        // dictionaries only, else 0
    int32_t valueType;
    bool encrypted;
};
PRAVIK_VALUE_TYPE(VaultHeader);

struct VaultTagInfo
{
    System::String* tag;
    int64_t entryStart; // its 0x7E
    int64_t dataStart;  // just after its length field
    int64_t nextEntry;  // dataStart + L
    bool notFound;

    static VaultTagInfo NotFound() { return VaultTagInfo{System::String::Empty(), 0, 0, 0, true}; }
};
PRAVIK_VALUE_TYPE(VaultTagInfo);

} // namespace game
