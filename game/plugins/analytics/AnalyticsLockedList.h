#pragma once
// AnalyticsLockedList<T>: a list every operation of which holds the list's
// own lock object, so that the analytics client's threads may add to it
// while another reads it; a deriving class takes the same lock for its bulk
// operations.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Monitor.h"
#include "platform/pravik/collections/List.h"

namespace game
{

pravik::ClassInfo* AnalyticsLockedListDefinition();

template <typename T> class AnalyticsLockedList : public pravik::Object
{
public:
    using PravikBase = pravik::Object;
    using Items = System::Collections::Generic::List<T>;
    friend pravik::ClassInfo* PravikClassOf(AnalyticsLockedList const*) { return StaticClass(); }

    void Ctor()
    {
        lockObject = pravik::New<pravik::Object>();
        items = pravik::New<Items>();
    }

    int32_t get_Count()
    {
        System::Threading::Lock held(lockObject);
        return items->get_Count();
    }
    void Add(T item)
    {
        System::Threading::Lock held(lockObject);
        items->Add(item);
    }
    void Clear()
    {
        System::Threading::Lock held(lockObject);
        items->Clear();
    }

    static pravik::ClassInfo* StaticClass()
    {
        using L = AnalyticsLockedList<T>;
        static pravik::MethodInfo methods[] = {
            PRAVIK_CTOR(L, kPublicMethod),
            PRAVIK_METHOD(L, get_Count, kAccessorMethod),
            PRAVIK_METHOD(L, Add, kPublicMethod),
            PRAVIK_METHOD(L, Clear, kPublicMethod),
        };
        static pravik::FieldInfo fields[] = {
            PRAVIK_FIELD(L, lockObject, pravik::kFieldPrivate),
            PRAVIK_FIELD(L, items, pravik::kFieldPrivate),
        };
        return GenericInstanceClass<L, T>(&AnalyticsLockedListDefinition, &pravik::ClassOf<pravik::Object>,
                                          methods, fields);
    }

    pravik::Object* lockObject;
    Items* items;
};

} // namespace game
