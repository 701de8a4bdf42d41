#pragma once
// A resource-loaded list database: NamedList, a named list of entries;
// ListDatabase, an engine scriptable object holding one list of them; and
// two accessors that each load their own database from the resources on
// first use. General-purpose types of the game's image; the running game
// does not depend on them.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/ScriptableObject.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class NamedList final : public pravik::Object
{
    PRAVIK_OBJECT(NamedList, pravik::Object)
public:
    void Ctor() { Ctor(System::String::Empty()); }
    void Ctor(System::String* listName)
    {
        name = listName;
        entries = pravik::New<System::Collections::Generic::List<pravik::Object*>>();
    }

    System::String* name;
    System::Collections::Generic::List<pravik::Object*>* entries;
};

class ListDatabase final : public TavroEngine::ScriptableObject
{
    PRAVIK_OBJECT(ListDatabase, TavroEngine::ScriptableObject)
public:
    void Ctor()
    {
        TavroEngine::ScriptableObject::Ctor();
        lists = pravik::New<System::Collections::Generic::List<NamedList*>>();
    }

    System::Collections::Generic::List<NamedList*>* lists;
};

// The database under its path; an asset of another type counts as none
// and is looked up again on the next use.
class ListDatabaseAccess final : public pravik::Object
{
    PRAVIK_OBJECT(ListDatabaseAccess, pravik::Object)
public:
    static constexpr const char* kPath = "data/lists";
    static ListDatabase* get_Instance();
    static ListDatabase* Instance;
};

class SecondListDatabaseAccess final : public pravik::Object
{
    PRAVIK_OBJECT(SecondListDatabaseAccess, pravik::Object)
public:
    static constexpr const char* kPath = "data/lists2";
    static ListDatabase* get_Instance();
    static ListDatabase* Instance;
};

} // namespace game
