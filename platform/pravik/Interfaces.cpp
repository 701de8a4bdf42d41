/*
 * Describes the core interfaces to the runtime's metadata: the tables in the unnamed namespace
 * list abstract methods and base interfaces, and the PRAVIK_DEFINE_CLASS entries below attach them
 * to a managed namespace and name. Inheritance between these interfaces exists only in this
 * metadata, because the C++ classes do not derive from one another. A changed method or base
 * therefore has to be changed in the table as well as in the header.
 */
#include "platform/pravik/Interfaces.h"

namespace System
{

namespace
{
constexpr uint16_t kAbstract =
    pravik::kMethodPublic | pravik::kMethodVirtual | pravik::kMethodAbstract | pravik::kMethodNewSlot;
pravik::MethodInfo kDisposableMethods[] = {
    PRAVIK_METHOD(IDisposable, Dispose, kAbstract),
};
// Property getters add kMethodSpecialName, the metadata mark that separates accessors from
// ordinary methods.
pravik::MethodInfo kEnumeratorMethods[] = {
    PRAVIK_METHOD(Collections::IEnumerator, MoveNext, kAbstract),
    PRAVIK_METHOD(Collections::IEnumerator, get_Current, kAbstract | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Collections::IEnumerator, Reset, kAbstract),
};
pravik::MethodInfo kEnumerableMethods[] = {
    PRAVIK_METHOD(Collections::IEnumerable, GetEnumerator, kAbstract),
};
pravik::MethodInfo kCollectionMethods[] = {
    PRAVIK_METHOD(Collections::ICollection, get_Count, kAbstract | pravik::kMethodSpecialName),
};
// Holds getter functions, not class records, so building the table looks up no class.
const pravik::ClassGetter kCollectionBases[] = {&pravik::ClassOf<Collections::IEnumerable>};
// IEnumerable is listed directly, although ICollection already names it as a base.
const pravik::ClassGetter kListBases[] = {&pravik::ClassOf<Collections::ICollection>,
                                          &pravik::ClassOf<Collections::IEnumerable>};
} // namespace

PRAVIK_DEFINE_CLASS(IDisposable,
                    {.nameSpace = "System", .name = "IDisposable", .methods = kDisposableMethods});
PRAVIK_DEFINE_CLASS(Collections::IEnumerator, {.nameSpace = "System.Collections",
                                               .name = "IEnumerator",
                                               .methods = kEnumeratorMethods});
PRAVIK_DEFINE_CLASS(Collections::IEnumerable, {.nameSpace = "System.Collections",
                                               .name = "IEnumerable",
                                               .methods = kEnumerableMethods});
PRAVIK_DEFINE_CLASS(Collections::ICollection, {.nameSpace = "System.Collections",
                                               .name = "ICollection",
                                               .interfaces = kCollectionBases,
                                               .methods = kCollectionMethods});
PRAVIK_DEFINE_CLASS(Collections::IList,
                    {.nameSpace = "System.Collections", .name = "IList", .interfaces = kListBases});
PRAVIK_DEFINE_CLASS(Collections::IDictionary,
                    {.nameSpace = "System.Collections", .name = "IDictionary", .interfaces = kListBases});

} // namespace System
