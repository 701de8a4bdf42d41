#pragma once
// GameServiceObject: the base of the bridge's game-service records (players,
// achievements, leaderboards, scores), each registered under its identifier
// as it is made, so that a native result naming an identifier finds its live
// record.
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class GameServiceObject : public pravik::Object
{
    PRAVIK_OBJECT(GameServiceObject, pravik::Object)
public:
    using Table = System::Collections::Generic::Dictionary<System::String*, GameServiceObject*>;

    // Registers the record under its identifier (a later record replaces an
    // earlier one of the same identifier) in the class-wide table; the flag
    // set selects no table (NullReferenceException), as no caller passes it.
    void Ctor(System::String* id, bool otherTable = false);

    // The record registered under the identifier, as T; none when there is
    // none, InvalidCastException when it is another kind of record.
    template <typename T> static T* Lookup(System::String* id, bool otherTable = false)
    {
        GameServiceObject* found = nullptr;
        if (!pravik::NotNull(TableOf(otherTable))->TryGetValue(id, &found))
            return nullptr;
        return pravik::Cast<T>(found);
    }

    System::String* get_Identifier() const { return identifier; }
    // The same identifier under the name the records' requests carry it by
    // (the records' own Identifier is the platform's name of the thing).
    System::String* get_InstanceID() const { return identifier; }

    static Table* TableOf(bool otherTable);

    System::String* identifier;
    static Table* s_Table;
};

} // namespace game
