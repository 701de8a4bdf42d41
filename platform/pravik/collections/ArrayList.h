#pragma once
// The non-generic collections the engine's core class record looks up:
// System.Collections.ArrayList and System.Collections.Hashtable.
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace System::Collections
{

// A list of objects (over a generic list of objects).
class ArrayList final : public pravik::Object
{
    PRAVIK_OBJECT(ArrayList, pravik::Object)
public:
    void Ctor() { m_List = pravik::New<Generic::List<pravik::Object*>>(); }
    int32_t get_Count() const { return m_List->get_Count(); }
    int32_t Add(pravik::Object* value)
    {
        m_List->Add(value);
        return m_List->get_Count() - 1;
    }
    pravik::Object* get_Item(int32_t index) const { return m_List->get_Item(index); }
    void set_Item(int32_t index, pravik::Object* value) { m_List->set_Item(index, value); }
    bool Contains(pravik::Object* value) const { return m_List->Contains(value); }
    void RemoveAt(int32_t index) { m_List->RemoveAt(index); }
    void Clear() { m_List->Clear(); }
    CollectionEnumerator* GetEnumerator() const { return m_List->GetEnumerator(); }

    Generic::List<pravik::Object*>* m_List;
};

// A key-value table of objects; a missing key reads as null.
class Hashtable final : public pravik::Object
{
    PRAVIK_OBJECT(Hashtable, pravik::Object)
public:
    void Ctor() { m_Table = pravik::New<Generic::Dictionary<pravik::Object*, pravik::Object*>>(); }
    int32_t get_Count() const { return m_Table->get_Count(); }
    void Add(pravik::Object* key, pravik::Object* value) { m_Table->Add(key, value); }
    pravik::Object* get_Item(pravik::Object* key) const
    {
        pravik::Object* v = nullptr;
        m_Table->TryGetValue(key, &v);
        return v;
    }
    void set_Item(pravik::Object* key, pravik::Object* value) { m_Table->set_Item(key, value); }
    bool ContainsKey(pravik::Object* key) const { return m_Table->ContainsKey(key); }
    void Remove(pravik::Object* key) { m_Table->Remove(key); }
    void Clear() { m_Table->Clear(); }
    CollectionEnumerator* GetEnumerator() const { return m_Table->GetEnumerator(); }

    Generic::Dictionary<pravik::Object*, pravik::Object*>* m_Table;
};

} // namespace System::Collections
