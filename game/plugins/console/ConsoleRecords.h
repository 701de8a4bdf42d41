#pragma once
// Small records of the demo windows: one named item of a service's answer
// (NamedValueRecord), and four texts read from an answer's dictionary with
// a flag saying whether the first sorts after a reference text
// (KeyedTextRecord, e.g. a newer version than the one installed).
#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform_formats/BridgeDictionaryReads.h"
#include "platform/pravik/String.h"

namespace game
{

class NamedValueRecord final : public pravik::Object
{
    PRAVIK_OBJECT(NamedValueRecord, pravik::Object)
public:
    void Ctor(System::String* recordName, pravik::Object* recordValue);
    ~NamedValueRecord() override;

    System::String* get_Name() const { return m_Name; }
    void set_Name(System::String* value) { m_Name = value; }
    pravik::Object* get_Value() const { return m_Value; }
    void set_Value(pravik::Object* value) { m_Value = value; }
    pravik::Object* get_Tag() const { return m_Tag; }
    void set_Tag(pravik::Object* value) { m_Tag = value; }

    System::String* m_Name;
    pravik::Object* m_Value;
    pravik::Object* m_Tag; // cleared when the record is collected
};

struct KeyedTextRecord
{
    bool flag;
    System::String* first;
    System::String* second;
    System::String* third;
    System::String* fourth;

    // The flag as given, no texts.
    static KeyedTextRecord Make(bool flag)
    {
        return KeyedTextRecord{flag, nullptr, nullptr, nullptr, nullptr};
    }
    // The four texts from their keys (a missing key: none; another value:
    // its text); the flag when the first sorts after the reference.
    void Fill(System::String* reference, BridgeDictionaryReads::Untyped* values);

    bool get_Flag() const { return flag; }
    void set_Flag(bool value) { flag = value; }
    System::String* get_First() const { return first; }
    void set_First(System::String* value) { first = value; }
    System::String* get_Second() const { return second; }
    void set_Second(System::String* value) { second = value; }
    System::String* get_Third() const { return third; }
    void set_Third(System::String* value) { third = value; }
    System::String* get_Fourth() const { return fourth; }
    void set_Fourth(System::String* value) { fourth = value; }

    static constexpr const char* kKeys[4] = {"version", "title", "message", "link"};
};
PRAVIK_VALUE_TYPE(KeyedTextRecord);

} // namespace game
