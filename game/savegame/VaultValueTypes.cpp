/*
 * Gives the save format's primitive, string and enumeration serialisers their class records and
 * constructors. Each constructor hands the base class the run-time type served, its full name and
 * a numeric key. The primitives inherit their reading and writing from the value serialiser
 * template and its codecs, while strings and enumerations carry their own here. All of them put
 * values through the writer's binary writer and take them back from the reader's binary reader.
 */
#include "game/savegame/VaultValueTypes.h"

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Primitives.h"

namespace game
{

// ---- classes ------------------------------------------------------------------------

#define VAULT_DEFINE_VALUE_SERIALISER(Name, Type, FullName, Key)                                             \
    PRAVIK_DEFINE_CLASS(Name, {.image = kGameImage, .name = #Name, .flags = pravik::kTypePublic});           \
    void Name::Ctor()                                                                                        \
    {                                                                                                        \
        VaultType::Ctor(pravik::Typeof<Type>(), FullName, Key);                                              \
    }
// Only the record and constructor come from the macro. The name passed is the class library's, not
// the C++ one: float, for instance, registers as System.Single with key 6.
VAULT_DEFINE_VALUE_SERIALISER(VaultByteSerialiser, uint8_t, "System.Byte", 0)
VAULT_DEFINE_VALUE_SERIALISER(VaultInt32Serialiser, int32_t, "System.Int32", 2)
VAULT_DEFINE_VALUE_SERIALISER(VaultUInt32Serialiser, uint32_t, "System.UInt32", 3)
VAULT_DEFINE_VALUE_SERIALISER(VaultInt16Serialiser, int16_t, "System.Int16", 4)
VAULT_DEFINE_VALUE_SERIALISER(VaultUInt16Serialiser, uint16_t, "System.UInt16", 5)
VAULT_DEFINE_VALUE_SERIALISER(VaultFloatSerialiser, float, "System.Single", 6)
VAULT_DEFINE_VALUE_SERIALISER(VaultInt64Serialiser, int64_t, "System.Int64", 7)
VAULT_DEFINE_VALUE_SERIALISER(VaultDoubleSerialiser, double, "System.Double", 8)
VAULT_DEFINE_VALUE_SERIALISER(VaultBoolSerialiser, bool, "System.Boolean", 9)
VAULT_DEFINE_VALUE_SERIALISER(VaultCharSerialiser, char16_t, "System.Char", 19)
VAULT_DEFINE_VALUE_SERIALISER(VaultUInt64Serialiser, uint64_t, "System.UInt64", 20)
VAULT_DEFINE_VALUE_SERIALISER(VaultSByteSerialiser, int8_t, "System.SByte", 32)
VAULT_DEFINE_VALUE_SERIALISER(VaultDecimalSerialiser, System::Decimal, "System.Decimal", 34)
#undef VAULT_DEFINE_VALUE_SERIALISER

PRAVIK_DEFINE_CLASS(VaultStringSerialiser,
                    {.image = kGameImage, .name = "VaultStringSerialiser", .flags = pravik::kTypePublic});
PRAVIK_DEFINE_CLASS(VaultEnumSerialiser,
                    {.image = kGameImage, .name = "VaultEnumSerialiser", .flags = pravik::kTypePublic});

void VaultStringSerialiser::Ctor()
{
    VaultType::Ctor(pravik::Typeof<System::String>(), "System.String", 1);
}

void VaultStringSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    // The cast lets null through to the binary writer, but an object of another class raises
    // InvalidCastException before any byte is written.
    writer->get_binaryWriter()->Write(pravik::Cast<System::String>(value));
}

pravik::Object* VaultStringSerialiser::Read(VaultReader* reader)
{
    return reader->get_binaryReader()->ReadString();
}

void VaultEnumSerialiser::Ctor()
{
    VaultType::Ctor(System::Type::Of(pravik::EnumBaseClass()), "System.Enum", 32);
}

void VaultEnumSerialiser::Write(pravik::Object* value, VaultWriter* writer)
{
    pravik::ClassInfo* klass = pravik::NotNull(value)->GetClass();
    // Only four-byte enumerations are taken, because Read consumes exactly one int32. A byte-sized
    // enumeration, or a plain boxed int32, is refused here before anything reaches the stream.
    if (klass->shape.kind != pravik::ClassKind::Enum || klass->shape.unboxedSize != 4)
        pravik::ThrowInvalidCast(klass, pravik::EnumBaseClass());
    // The four bytes are taken as they lie, so an unsigned enumeration holding 0xFFFFFFFF is
    // written as -1 and keeps its bits.
    writer->get_binaryWriter()->Write(*static_cast<int32_t*>(pravik::UnboxAddress(value)));
}

pravik::Object* VaultEnumSerialiser::Read(VaultReader* reader)
{
    // The enumeration's own type is not in the stream, so the caller's unboxing has to supply it.
    return pravik::Box(reader->get_binaryReader()->ReadInt32());
}

} // namespace game
