/*
 * A string-keyed table held in memory and backed by one JSON file in a folder. The constructor
 * fills it through Load, the getters read only memory, and the setters change memory and write the
 * file when asked to. Managed exceptions from reading or writing the file stop inside Load and
 * Save, so callers keep working with the table in memory.
 */
#include "game/plugins/analytics/PersistentDictionary.h"

#include "game/plugins/analytics/AnalyticsJson.h"

namespace game
{

namespace
{
pravik::MethodInfo kDictionaryMethods[] = {
    PRAVIK_CTOR(PersistentDictionary, kPublicMethod),
};
pravik::FieldInfo kDictionaryFields[] = {
    PRAVIK_FIELD(PersistentDictionary, loadedText, pravik::kFieldPrivate),
    PRAVIK_FIELD(PersistentDictionary, directory, pravik::kFieldPrivate),
    PRAVIK_FIELD(PersistentDictionary, fileName, pravik::kFieldPrivate),
    PRAVIK_FIELD(PersistentDictionary, values, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(PersistentDictionary, {.image = kGameImage,
                                           .name = "PersistentDictionary",
                                           .fields = kDictionaryFields,
                                           .methods = kDictionaryMethods});

void PersistentDictionary::Ctor(AnalyticsDirectory* folder, System::String* name)
{
    loadedText = System::String::Empty();
    directory = folder;
    fileName = name;
    // An empty table must be in place before Load, which leaves it there when the file is absent,
    // unreadable or damaged; the other methods use values without a null check.
    values = pravik::New<Values>();
    Load();
}

void PersistentDictionary::Load()
{
    try
    {
        if (directory == nullptr || !directory->FileExists(fileName))
            return;
        System::String* text = directory->ReadAllText(fileName);
        if (text == nullptr)
            return;
        loadedText = text;
        pravik::Object* parsed = AnalyticsJsonParser::Parse(text);
        if (parsed == nullptr)
            return;
        // A top level that is not a table raises here, before the assignment, so values keeps the
        // empty table.
        values = pravik::Cast<Values>(parsed);
    }
    catch (const pravik::ManagedException&)
    {
        // A damaged file reads as an empty table; the next save replaces it.
    }
}

void PersistentDictionary::Save()
{
    // Without a folder the table lives in memory only.
    if (directory == nullptr)
        return;
    try
    {
        System::String* text = AnalyticsJson::Serialize(values);
        if (text == nullptr || System::String::Equals(text, loadedText))
            return;
        directory->WriteAllText(fileName, text);
    }
    catch (const pravik::ManagedException&)
    {
    }
}

// Passing false for save lets several changes share one later write.
void PersistentDictionary::Set(System::String* key, pravik::Object* value, bool save)
{
    values->set_Item(key, value);
    if (save)
        Save();
}

// Existing keys are overwritten, and the file is written at most once, after the last entry. A
// null or empty set does nothing, not even a save.
void PersistentDictionary::SetAll(Values* entries, bool save)
{
    if (entries == nullptr || entries->get_Count() == 0)
        return;
    for (auto pair : *entries)
        values->set_Item(pair.key, pair.value);
    if (save)
        Save();
}

// Null can mean either a missing key or a stored null.
pravik::Object* PersistentDictionary::Get(System::String* key)
{
    pravik::Object* value = nullptr;
    values->TryGetValue(key, &value);
    return value;
}

// The default stands in only for a missing key: a key stored with null gives null, not
// defaultValue.
pravik::Object* PersistentDictionary::Get(System::String* key, pravik::Object* defaultValue)
{
    pravik::Object* value = nullptr;
    return values->TryGetValue(key, &value) ? value : defaultValue;
}

// False means only that the key is missing, and *result is then left alone. A value that is null
// or not a table raises an exception instead, so callers must know the entry's kind.
bool PersistentDictionary::TryGetDictionary(System::String* key, PersistentDictionary** result)
{
    pravik::Object* value = nullptr;
    if (!values->TryGetValue(key, &value))
        return false;
    *result = pravik::New<PersistentDictionary>(pravik::Cast<Values>(pravik::NotNull(value)));
    return true;
}

} // namespace game
