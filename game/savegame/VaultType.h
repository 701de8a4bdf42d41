#pragma once
// VaultType: the serialiser of one handled type: its hash (VaultTypeHash of
// the type's full name), its key of the older one-byte header form, and how
// a value of the type is written and read.
#include <cstdint>

#include "platform/pravik/Registration.h"
#include "platform/pravik/Type.h"

namespace game
{

class VaultReader;
class VaultWriter;

class VaultType : public pravik::Object
{
    PRAVIK_OBJECT(VaultType, pravik::Object)
public:
    // The handled type and its full name as hashed ("System.Int32").
    void Ctor(System::Type* handledType, const char* fullName, uint8_t key);

    // A value of another type raises InvalidCastException. The base writes
    // nothing and logs that the type cannot be written.
    virtual void Write(pravik::Object* value, VaultWriter* writer);
    // The value, boxed for value types. The base logs and returns null.
    virtual pravik::Object* Read(VaultReader* reader);
    // Components: reads into the given one. The base logs.
    virtual void ReadInto(VaultReader* reader, pravik::Object* target);
    // A value of exactly the class, unboxed: the element writes and reads of
    // collections of a value type go through these without a box each
    // (false: not this serialiser's class, the caller boxes as usual).
    virtual bool WriteUnboxed(const void* value, pravik::ClassInfo* klass, VaultWriter* writer);
    virtual bool ReadUnboxed(VaultReader* reader, void* value, pravik::ClassInfo* klass);

    System::Type* get_type() const { return m_Type; }
    int32_t get_hash() const { return m_Hash; }
    uint8_t get_key() const { return m_Key; }

    uint8_t m_Key;
    int32_t m_Hash;
    System::Type* m_Type;
    System::String* m_FullName;
};

} // namespace game
