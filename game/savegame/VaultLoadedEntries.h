#pragma once
// VaultLoadedEntries: every entry of one data set, loaded at once, each
// value under its tag as an object (collections of objects); the typed
// getters copy a value out as the type asked for, casting every element.
#include "game/savegame/VaultValues.h"
#include "platform/pravik/Array2D.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/HashSet.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/collections/Queue.h"

namespace game
{

class VaultLoadedEntries final : public pravik::Object
{
    PRAVIK_OBJECT(VaultLoadedEntries, pravik::Object)
public:
    void Ctor();
    void Set(System::String* tag, pravik::Object* value);
    bool TagExists(System::String* tag);
    pravik::Array<System::String*>* GetTags();

    // An absent tag logs one error and gives null; a stored object of
    // another kind raises NullReferenceException; an element that is not a
    // T raises InvalidCastException. Every call makes a fresh copy.
    template <typename T> T Get(System::String* tag)
    {
        pravik::Object* stored;
        if (!Find(tag, &stored))
            return T{};
        return vault::FromObject<T>(stored);
    }
    template <typename T> pravik::Array<T>* GetArray(System::String* tag)
    {
        pravik::Object* stored;
        if (!Find(tag, &stored))
            return nullptr;
        auto* source = pravik::NotNull(pravik::As<pravik::Array<pravik::Object*>>(stored));
        auto* copy = pravik::Array<T>::New(source->Length());
        for (uint32_t i = 0; i < source->Length(); ++i)
            copy->Data()[i] = vault::FromObject<T>(source->Data()[i]);
        return copy;
    }
    // Only a two-dimensional array set under the tag: loading a data set
    // stores arrays as one-dimensional.
    template <typename T> pravik::Array2D<T>* Get2DArray(System::String* tag)
    {
        pravik::Object* stored;
        if (!Find(tag, &stored))
            return nullptr;
        auto* source = pravik::NotNull(pravik::As<pravik::Array2D<pravik::Object*>>(stored));
        auto* copy = pravik::New<pravik::Array2D<T>>(source->GetLength(0), source->GetLength(1));
        for (int32_t i = 0; i < source->GetLength(0); ++i)
            for (int32_t j = 0; j < source->GetLength(1); ++j)
                copy->At(i, j) = vault::FromObject<T>(source->At(i, j));
        return copy;
    }
    template <typename K, typename V>
    System::Collections::Generic::Dictionary<K, V>* GetDictionary(System::String* tag)
    {
        pravik::Object* stored;
        if (!Find(tag, &stored))
            return nullptr;
        auto* copy = pravik::New<System::Collections::Generic::Dictionary<K, V>>();
        auto* source = pravik::NotNull(
            pravik::As<System::Collections::Generic::Dictionary<pravik::Object*, pravik::Object*>>(stored));
        for (auto pair : *source)
            copy->Add(vault::FromObject<K>(pair.key), vault::FromObject<V>(pair.value));
        return copy;
    }
    template <typename T> System::Collections::Generic::List<T>* GetList(System::String* tag)
    {
        return CopySequence<T, System::Collections::Generic::List>(tag);
    }
    template <typename T> System::Collections::Generic::HashSet<T>* GetHashSet(System::String* tag)
    {
        return CopySequence<T, System::Collections::Generic::HashSet>(tag);
    }
    template <typename T> System::Collections::Generic::Queue<T>* GetQueue(System::String* tag)
    {
        return CopySequence<T, System::Collections::Generic::Queue>(tag);
    }
    // The copy keeps the stored stack's top.
    template <typename T> System::Collections::Generic::Stack<T>* GetStack(System::String* tag)
    {
        pravik::Object* stored;
        if (!Find(tag, &stored))
            return nullptr;
        auto* source =
            pravik::NotNull(pravik::As<System::Collections::Generic::Stack<pravik::Object*>>(stored));
        auto* copy = pravik::New<System::Collections::Generic::Stack<T>>();
        pravik::Array<pravik::Object*>* topFirst = source->ToArray();
        for (int32_t i = topFirst->get_Length() - 1; i >= 0; --i)
            copy->Push(vault::FromObject<T>(topFirst->Data()[i]));
        return copy;
    }

    System::Collections::Generic::Dictionary<System::String*, pravik::Object*>* m_Entries;

private:
    bool Find(System::String* tag, pravik::Object** stored);
    template <typename T, template <typename> class Collection>
    Collection<T>* CopySequence(System::String* tag)
    {
        pravik::Object* stored;
        if (!Find(tag, &stored))
            return nullptr;
        auto* source = pravik::NotNull(pravik::As<Collection<pravik::Object*>>(stored));
        auto* copy = pravik::New<Collection<T>>();
        for (pravik::Object* element : *source)
        {
            if constexpr (std::is_same_v<Collection<T>, System::Collections::Generic::Queue<T>>)
                copy->Enqueue(vault::FromObject<T>(element));
            else
                copy->Add(vault::FromObject<T>(element));
        }
        return copy;
    }
};

} // namespace game
