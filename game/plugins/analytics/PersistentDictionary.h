#pragma once
// PersistentDictionary: the analytics client's table of loosely typed values
// under text keys, kept in one file of its data folder as one compact JSON
// object (a nested table is handed out over the same values, without a file
// of its own). TryRead<T> reads one entry as T (a value type only from a box
// of exactly T); ListToArray<T> turns a list of loose values into a typed
// array, or none when any entry does not fit.
//
// Loading and saving never raise: a missing, empty or damaged file gives an
// empty table, and a failed save leaves the file as it was. A save whose
// text is the one loaded writes nothing.
#include <cstdint>
#include <type_traits>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/analytics/AnalyticsDirectory.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class PersistentDictionary : public pravik::Object
{
    PRAVIK_OBJECT(PersistentDictionary, pravik::Object)
public:
    using Values = System::Collections::Generic::Dictionary<System::String*, pravik::Object*>;
    using Loose = System::Collections::Generic::List<pravik::Object*>;

    void Ctor() { values = pravik::New<Values>(); }
    // Over the file, loaded at once.
    void Ctor(AnalyticsDirectory* directory, System::String* fileName);
    // Over a table of another dictionary: changes show there, and are saved
    // with it.
    void Ctor(Values* nested) { values = pravik::NotNull(nested); }

    void Set(System::String* key, pravik::Object* value, bool save);
    // Nothing, and no save, for an empty collection.
    void SetAll(Values* entries, bool save);
    pravik::Object* Get(System::String* key);
    pravik::Object* Get(System::String* key, pravik::Object* defaultValue);
    // A nested table over the value when it is a dictionary; another value
    // raises InvalidCastException.
    bool TryGetDictionary(System::String* key, PersistentDictionary** result);
    bool TryGetBoolean(System::String* key, bool* result) { return TryRead(key, result); }
    bool TryGetInt64(System::String* key, int64_t* result) { return TryRead(key, result); }
    bool TryGetText(System::String* key, System::String** result) { return TryRead(key, result); }
    bool TryGetList(System::String* key, Loose** result) { return TryRead(key, result); }
    static pravik::Array<System::String*>* ToTextArray(Loose* list)
    {
        return ListToArray<System::String*>(list);
    }
    static pravik::Array<int64_t>* ToInt64Array(Loose* list) { return ListToArray<int64_t>(list); }

    void Load();
    void Save();

    // True with *result set when the key is present; false, *result as it
    // was, when absent. A value type takes only a box of exactly T
    // (InvalidCastException; a none value NullReferenceException); a
    // reference type takes none or a T.
    template <typename T> bool TryRead(System::String* key, T* result);
    // None for a none or empty list, or when any entry is not a T (a value
    // type exactly boxed, a reference type T or none); never raises.
    template <typename T> static pravik::Array<T>* ListToArray(Loose* list);

    System::String* loadedText = nullptr;
    AnalyticsDirectory* directory = nullptr;
    System::String* fileName = nullptr;
    Values* values;

private:
    // The entry as T: a value type only from a box of exactly T.
    template <typename T> static T Entry(pravik::Object* value);
};

template <typename T> T PersistentDictionary::Entry(pravik::Object* value)
{
    if constexpr (std::is_pointer_v<T>)
    {
        return pravik::Cast<std::remove_pointer_t<T>>(value);
    }
    else
    {
        if (value == nullptr)
            pravik::ThrowNullReference();
        if (value->GetClass() != pravik::ClassOf<T>())
            pravik::ThrowInvalidCast(value->GetClass(), pravik::ClassOf<T>());
        return pravik::Unbox<T>(value);
    }
}

template <typename T> bool PersistentDictionary::TryRead(System::String* key, T* result)
{
    pravik::Object* value = nullptr;
    if (!pravik::NotNull(values)->TryGetValue(key, &value))
        return false;
    *result = Entry<T>(value);
    return true;
}

template <typename T> pravik::Array<T>* PersistentDictionary::ListToArray(Loose* list)
{
    if (list == nullptr || list->get_Count() == 0)
        return nullptr;
    try
    {
        auto* array = pravik::Array<T>::New(static_cast<uint32_t>(list->get_Count()));
        int32_t i = 0;
        for (pravik::Object* entry : *list)
            (*array)[i++] = Entry<T>(entry);
        return array;
    }
    catch (const pravik::ManagedException&)
    {
        return nullptr;
    }
}

} // namespace game
