/*
 * Implements two small data holders: a named value with an extra tag object, and a set of four
 * texts looked up in a dictionary by fixed keys. Fill does the only real work, reading the texts
 * first and then deriving the flag from one of them.
 */
#include "game/plugins/console/ConsoleRecords.h"

namespace game
{

namespace
{
pravik::FieldInfo kNamedFields[] = {
    PRAVIK_FIELD(NamedValueRecord, m_Name, pravik::kFieldPrivate),
    PRAVIK_FIELD(NamedValueRecord, m_Value, pravik::kFieldPrivate),
    PRAVIK_FIELD(NamedValueRecord, m_Tag, pravik::kFieldPrivate),
};
pravik::FieldInfo kKeyedFields[] = {
    PRAVIK_FIELD(KeyedTextRecord, flag, pravik::kFieldPrivate),
    PRAVIK_FIELD(KeyedTextRecord, first, pravik::kFieldPrivate),
    PRAVIK_FIELD(KeyedTextRecord, second, pravik::kFieldPrivate),
    PRAVIK_FIELD(KeyedTextRecord, third, pravik::kFieldPrivate),
    PRAVIK_FIELD(KeyedTextRecord, fourth, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(NamedValueRecord, {.image = kGameImage,
                                       .name = "NamedValueRecord",
                                       .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                       .fields = kNamedFields,
                                       .needsFinalizer = true});
PRAVIK_DEFINE_VALUE_TYPE(KeyedTextRecord,
                         {.image = kGameImage, .name = "KeyedTextRecord", .fields = kKeyedFields});

void NamedValueRecord::Ctor(System::String* recordName, pravik::Object* recordValue)
{
    pravik::Object::Ctor();
    m_Name = recordName;
    m_Value = recordValue;
}

NamedValueRecord::~NamedValueRecord()
{
    m_Tag = nullptr;
}

void KeyedTextRecord::Fill(System::String* reference, BridgeDictionaryReads::Untyped* values)
{
    // Texts and keys are paired by position, so this order has to match kKeys: first is read from
    // "version" and fourth from "link".
    System::String** texts[] = {&first, &second, &third, &fourth};
    for (int i = 0; i < 4; ++i)
        *texts[i] =
            BridgeDictionaryReads::ReadOrDefault<System::String*>(values, System::String::New(kKeys[i]));
    // The comparison goes by character code: "1.3" against "1.2" sets the flag, and equal texts
    // leave it false. A missing first text is null, which sorts before any other text, so the flag
    // is false then as well.
    flag = System::String::CompareOrdinal(first, reference) > 0;
}

} // namespace game
