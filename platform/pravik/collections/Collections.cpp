// Open generic definitions of the class library's collections, and the
// non-generic collections the engine looks up.
#include "platform/pravik/Throw.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/HashSet.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/collections/Queue.h"
#include "platform/pravik/collections/SortedDictionary.h"

namespace System::Collections::Generic
{

namespace
{

constexpr pravik::ClassShape DefinitionShape(pravik::ClassKind kind = pravik::ClassKind::Class)
{
    return pravik::ClassShape{.kind = kind, .isGenericDefinition = true};
}

// One row per definition: record name, managed name, kind.
#define PRAVIK_GENERIC_DEFINITION(Record, Name, Kind)                                                        \
    pravik::ClassInfo Record{pravik::ClassDecl{.nameSpace = "System.Collections.Generic",                    \
                                               .name = Name,                                                 \
                                               .parent = Kind == pravik::ClassKind::ValueType                \
                                                             ? &pravik::ValueTypeBaseClass                   \
                                                             : &pravik::ClassOf<pravik::Object>,             \
                                               .flags = pravik::kTypePublic | pravik::kTypeSerializable},    \
                             DefinitionShape(Kind)};                                                         \
    pravik::ClassRegistrar Record##Registrar(&Record);

PRAVIK_GENERIC_DEFINITION(g_list, "List`1", pravik::ClassKind::Class)
PRAVIK_GENERIC_DEFINITION(g_dictionary, "Dictionary`2", pravik::ClassKind::Class)
PRAVIK_GENERIC_DEFINITION(g_sortedDictionary, "SortedDictionary`2", pravik::ClassKind::Class)
PRAVIK_GENERIC_DEFINITION(g_keyValuePair, "KeyValuePair`2", pravik::ClassKind::ValueType)
PRAVIK_GENERIC_DEFINITION(g_hashSet, "HashSet`1", pravik::ClassKind::Class)
PRAVIK_GENERIC_DEFINITION(g_queue, "Queue`1", pravik::ClassKind::Class)
PRAVIK_GENERIC_DEFINITION(g_stack, "Stack`1", pravik::ClassKind::Class)
#undef PRAVIK_GENERIC_DEFINITION

} // namespace

pravik::ClassInfo* ListDefinition()
{
    return pravik::Linked(&g_list);
}
pravik::ClassInfo* DictionaryDefinition()
{
    return pravik::Linked(&g_dictionary);
}
pravik::ClassInfo* SortedDictionaryDefinition()
{
    return pravik::Linked(&g_sortedDictionary);
}
pravik::ClassInfo* KeyValuePairDefinition()
{
    return pravik::Linked(&g_keyValuePair);
}
pravik::ClassInfo* HashSetDefinition()
{
    return pravik::Linked(&g_hashSet);
}
pravik::ClassInfo* QueueDefinition()
{
    return pravik::Linked(&g_queue);
}
pravik::ClassInfo* StackDefinition()
{
    return pravik::Linked(&g_stack);
}

int32_t NextBucketCount(int32_t atLeast)
{
    static const int32_t kPrimes[] = {
        3,       7,       11,      17,      23,      29,     37,      47,      59,      71,      89,
        107,     131,     163,     197,     239,     293,    353,     431,     521,     631,     761,
        919,     1103,    1327,    1597,    1931,    2333,   2801,    3371,    4049,    4861,    5839,
        7013,    8419,    10103,   12143,   14591,   17519,  21023,   25229,   30293,   36353,   43627,
        52361,   62851,   75431,   90523,   108631,  130363, 156437,  187751,  225307,  270371,  324449,
        389357,  467237,  560689,  672827,  807403,  968897, 1162687, 1395263, 1674319, 2009191, 2411033,
        2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
    for (int32_t p : kPrimes)
    {
        if (p >= atLeast)
            return p;
    }
    // Beyond the table: the next odd number not divisible by a small prime.
    for (int32_t n = atLeast | 1;; n += 2)
    {
        bool prime = true;
        for (int32_t d = 3; d * d <= n && prime; d += 2)
            prime = n % d != 0;
        if (prime)
            return n;
    }
}

} // namespace System::Collections::Generic

#include "platform/pravik/collections/ArrayList.h"

namespace System::Collections
{

namespace
{
using pravik::kMethodPublic;
constexpr uint16_t kAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
pravik::MethodInfo kArrayListMethods[] = {
    PRAVIK_CTOR(ArrayList, kMethodPublic),
    PRAVIK_METHOD(ArrayList, get_Count, kAccessor | pravik::kMethodVirtual),
    PRAVIK_METHOD(ArrayList, Add, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(ArrayList, get_Item, kAccessor | pravik::kMethodVirtual),
    PRAVIK_METHOD(ArrayList, set_Item, kAccessor | pravik::kMethodVirtual),
    PRAVIK_METHOD(ArrayList, Clear, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(ArrayList, GetEnumerator, kMethodPublic | pravik::kMethodVirtual),
};
pravik::MethodInfo kHashtableMethods[] = {
    PRAVIK_CTOR(Hashtable, kMethodPublic),
    PRAVIK_METHOD(Hashtable, get_Count, kAccessor | pravik::kMethodVirtual),
    PRAVIK_METHOD(Hashtable, Add, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Hashtable, get_Item, kAccessor | pravik::kMethodVirtual),
    PRAVIK_METHOD(Hashtable, set_Item, kAccessor | pravik::kMethodVirtual),
    PRAVIK_METHOD(Hashtable, ContainsKey, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Hashtable, GetEnumerator, kMethodPublic | pravik::kMethodVirtual),
};
pravik::MethodInfo kCollectionEnumeratorMethods[] = {
    PRAVIK_METHOD(CollectionEnumerator, MoveNext, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(CollectionEnumerator, get_Current, kAccessor | pravik::kMethodVirtual),
    PRAVIK_METHOD(CollectionEnumerator, Reset, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(CollectionEnumerator, get_Key, kAccessor),
    PRAVIK_METHOD(CollectionEnumerator, get_Value, kAccessor),
};
pravik::FieldInfo kCollectionEnumeratorFields[] = {
    PRAVIK_FIELD(CollectionEnumerator, m_Values, pravik::kFieldPrivate),
    PRAVIK_FIELD(CollectionEnumerator, m_Keys, pravik::kFieldPrivate),
    PRAVIK_FIELD(CollectionEnumerator, m_Index, pravik::kFieldPrivate),
};
const pravik::ClassGetter kEnumeratorInterfaces[] = {&pravik::ClassOf<IEnumerator>};
const pravik::ClassGetter kListInterfaces[] = {&pravik::ClassOf<IList>};
const pravik::ClassGetter kDictionaryInterfaces[] = {&pravik::ClassOf<IDictionary>};
} // namespace

PRAVIK_DEFINE_CLASS(ArrayList, {.nameSpace = "System.Collections",
                                .name = "ArrayList",
                                .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                .interfaces = kListInterfaces,
                                .methods = kArrayListMethods});
PRAVIK_DEFINE_CLASS(Hashtable, {.nameSpace = "System.Collections",
                                .name = "Hashtable",
                                .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                .interfaces = kDictionaryInterfaces,
                                .methods = kHashtableMethods});
PRAVIK_DEFINE_CLASS(CollectionEnumerator, {.nameSpace = "System.Collections",
                                           .name = "CollectionEnumerator",
                                           .flags = pravik::kTypeSealed,
                                           .interfaces = kEnumeratorInterfaces,
                                           .fields = kCollectionEnumeratorFields,
                                           .methods = kCollectionEnumeratorMethods});

uint32_t CollectionEnumerator::Position() const
{
    if (m_Index < 0 || m_Index >= int32_t(m_Values->Length()))
        pravik::ThrowInvalidOperation("Enumeration has either not started or has already finished.");
    return uint32_t(m_Index);
}

} // namespace System::Collections
