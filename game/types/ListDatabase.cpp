/*
 * Loads two list databases from the resources on demand and registers their classes with the
 * runtime. Each accessor keeps its result in its own static pointer: the first get_Instance call
 * goes through LoadDatabase, and later calls return the stored object. The tables in the second
 * half list the fields and methods that the class definitions at the end hand over.
 */
#include "game/types/ListDatabase.h"

#include "managed/engine/core/Resources.h"

namespace game
{

// Null means not loaded yet, which is what get_Instance tests. The two pointers are independent,
// so loading one database leaves the other unloaded.
ListDatabase* ListDatabaseAccess::Instance = nullptr;
ListDatabase* SecondListDatabaseAccess::Instance = nullptr;

namespace
{
// The cast turns an asset of another type into null, so callers see it just like a missing one.
ListDatabase* LoadDatabase(const char* path)
{
    TavroEngine::Object* loaded = TavroEngine::Resources::Load(System::String::New(path));
    return pravik::As<ListDatabase>(loaded);
}
} // namespace

ListDatabase* ListDatabaseAccess::get_Instance()
{
    // A failed load leaves Instance null and the next call tries again; after a success the path
    // is not looked up any more.
    if (Instance == nullptr)
        Instance = LoadDatabase(kPath);
    return Instance;
}

ListDatabase* SecondListDatabaseAccess::get_Instance()
{
    // kPath is this class's own constant here, so the same statement loads "data/lists2" rather
    // than "data/lists".
    if (Instance == nullptr)
        Instance = LoadDatabase(kPath);
    return Instance;
}

namespace
{
pravik::FieldInfo kNamedListFields[] = {
    PRAVIK_FIELD(NamedList, name, pravik::kFieldPublic),
    PRAVIK_FIELD(NamedList, entries, pravik::kFieldPublic),
};
pravik::MethodInfo kNamedListMethods[] = {PRAVIK_CTOR(NamedList, kPublicMethod)};
pravik::FieldInfo kDatabaseFields[] = {PRAVIK_FIELD(ListDatabase, lists, pravik::kFieldPublic)};
pravik::MethodInfo kDatabaseMethods[] = {PRAVIK_CTOR(ListDatabase, kPublicMethod)};
pravik::FieldInfo kAccessFields[] = {
    PRAVIK_STATIC_FIELD(ListDatabaseAccess, Instance, pravik::kFieldPrivate)};
pravik::MethodInfo kAccessMethods[] = {PRAVIK_METHOD(ListDatabaseAccess, get_Instance, kStaticAccessor)};
pravik::FieldInfo kSecondAccessFields[] = {
    PRAVIK_STATIC_FIELD(SecondListDatabaseAccess, Instance, pravik::kFieldPrivate)};
pravik::MethodInfo kSecondAccessMethods[] = {
    PRAVIK_METHOD(SecondListDatabaseAccess, get_Instance, kStaticAccessor)};
} // namespace

PRAVIK_DEFINE_CLASS(NamedList, {.image = kGameImage,
                                .name = "NamedList",
                                .fields = kNamedListFields,
                                .methods = kNamedListMethods});
PRAVIK_DEFINE_CLASS(ListDatabase, {.image = kGameImage,
                                   .name = "ListDatabase",
                                   .fields = kDatabaseFields,
                                   .methods = kDatabaseMethods});
PRAVIK_DEFINE_CLASS(ListDatabaseAccess, {.image = kGameImage,
                                         .name = "ListDatabaseAccess",
                                         .fields = kAccessFields,
                                         .methods = kAccessMethods});
PRAVIK_DEFINE_CLASS(SecondListDatabaseAccess, {.image = kGameImage,
                                               .name = "SecondListDatabaseAccess",
                                               .fields = kSecondAccessFields,
                                               .methods = kSecondAccessMethods});

} // namespace game
