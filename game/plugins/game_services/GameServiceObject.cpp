/*
 * Keeps a class-wide table of game-service records by identifier, created on first use by either a
 * registration or a lookup, so neither has to come first.
 */
#include "game/plugins/game_services/GameServiceObject.h"

namespace game
{

namespace
{
pravik::FieldInfo kGameServiceObjectFields[] = {
    PRAVIK_FIELD(GameServiceObject, identifier, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameServiceObject, s_Table, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameServiceObject,
                    {.image = kGameImage, .name = "GameServiceObject", .fields = kGameServiceObjectFields});

GameServiceObject::Table* GameServiceObject::s_Table = nullptr;

GameServiceObject::Table* GameServiceObject::TableOf(bool otherTable)
{
    // Tested before the lazy creation below, so a call with the flag set never makes the table.
    if (otherTable)
        return nullptr;
    if (s_Table == nullptr)
        s_Table = pravik::New<Table>();
    return s_Table;
}

void GameServiceObject::Ctor(System::String* id, bool otherTable)
{
    identifier = id;
    pravik::NotNull(TableOf(otherTable))->set_Item(id, this);
}

} // namespace game
