#pragma once
// The serialisers of the class library's primitives and of the engine's
// value types: fields written in order with no count byte.
#include "game/savegame/VaultReader.h"
#include "game/savegame/VaultType.h"
#include "game/savegame/VaultWriter.h"

namespace game
{

// How one value type's fields are written and read; specialised per type.
template <typename T> struct VaultCodec;

// The primitives: the binary writer's and reader's own encodings.
#define VAULT_PRIMITIVE_CODEC(Type, ReadName)                                                                \
    template <> struct VaultCodec<Type>                                                                      \
    {                                                                                                        \
        static void Write(VaultWriter* w, Type v) { w->get_binaryWriter()->Write(v); }                       \
        static Type Read(VaultReader* r) { return r->get_binaryReader()->ReadName(); }                       \
    };
VAULT_PRIMITIVE_CODEC(uint8_t, ReadByte)
VAULT_PRIMITIVE_CODEC(int8_t, ReadSByte)
VAULT_PRIMITIVE_CODEC(bool, ReadBoolean)
VAULT_PRIMITIVE_CODEC(char16_t, ReadChar)
VAULT_PRIMITIVE_CODEC(int16_t, ReadInt16)
VAULT_PRIMITIVE_CODEC(uint16_t, ReadUInt16)
VAULT_PRIMITIVE_CODEC(int32_t, ReadInt32)
VAULT_PRIMITIVE_CODEC(uint32_t, ReadUInt32)
VAULT_PRIMITIVE_CODEC(int64_t, ReadInt64)
VAULT_PRIMITIVE_CODEC(uint64_t, ReadUInt64)
VAULT_PRIMITIVE_CODEC(float, ReadSingle)
VAULT_PRIMITIVE_CODEC(double, ReadDouble)
VAULT_PRIMITIVE_CODEC(System::Decimal, ReadDecimal)
#undef VAULT_PRIMITIVE_CODEC

// A serialiser over a codec. Typed writes and reads of elements use
// WriteValue and ReadValue directly (no box per element); the untyped
// Write and Read box as every serialiser does.
template <typename T> class VaultValueSerialiser : public VaultType
{
public:
    void Write(pravik::Object* value, VaultWriter* writer) override
    {
        VaultCodec<T>::Write(writer, pravik::Unbox<T>(value));
    }
    pravik::Object* Read(VaultReader* reader) override { return pravik::Box(VaultCodec<T>::Read(reader)); }
    bool WriteUnboxed(const void* value, pravik::ClassInfo* klass, VaultWriter* writer) override
    {
        if (klass != pravik::ClassOf<T>())
            return false;
        VaultCodec<T>::Write(writer, *static_cast<const T*>(value));
        return true;
    }
    bool ReadUnboxed(VaultReader* reader, void* value, pravik::ClassInfo* klass) override
    {
        if (klass != pravik::ClassOf<T>())
            return false;
        *static_cast<T*>(value) = VaultCodec<T>::Read(reader);
        return true;
    }
};

// Every enumeration with a 32-bit underlying type, as its int32; it reads
// back as an int32, which unboxes as any such enumeration.
class VaultEnumSerialiser final : public VaultType
{
    PRAVIK_OBJECT(VaultEnumSerialiser, VaultType)
public:
    void Ctor();
    void Write(pravik::Object* value, VaultWriter* writer) override;
    pravik::Object* Read(VaultReader* reader) override;
};

#define VAULT_VALUE_SERIALISER(Name, Type)                                                                   \
    class Name final : public VaultValueSerialiser<Type>                                                     \
    {                                                                                                        \
        PRAVIK_OBJECT(Name, VaultType)                                                                       \
    public:                                                                                                  \
        void Ctor();                                                                                         \
    }

VAULT_VALUE_SERIALISER(VaultByteSerialiser, uint8_t);
VAULT_VALUE_SERIALISER(VaultSByteSerialiser, int8_t);
VAULT_VALUE_SERIALISER(VaultBoolSerialiser, bool);
VAULT_VALUE_SERIALISER(VaultCharSerialiser, char16_t);
VAULT_VALUE_SERIALISER(VaultInt16Serialiser, int16_t);
VAULT_VALUE_SERIALISER(VaultUInt16Serialiser, uint16_t);
VAULT_VALUE_SERIALISER(VaultInt32Serialiser, int32_t);
VAULT_VALUE_SERIALISER(VaultUInt32Serialiser, uint32_t);
VAULT_VALUE_SERIALISER(VaultInt64Serialiser, int64_t);
VAULT_VALUE_SERIALISER(VaultUInt64Serialiser, uint64_t);
VAULT_VALUE_SERIALISER(VaultFloatSerialiser, float);
VAULT_VALUE_SERIALISER(VaultDoubleSerialiser, double);
VAULT_VALUE_SERIALISER(VaultDecimalSerialiser, System::Decimal);

class VaultStringSerialiser final : public VaultType
{
    PRAVIK_OBJECT(VaultStringSerialiser, VaultType)
public:
    void Ctor();
    void Write(pravik::Object* value, VaultWriter* writer) override;
    pravik::Object* Read(VaultReader* reader) override;
};

} // namespace game
