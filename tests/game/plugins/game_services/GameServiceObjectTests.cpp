// The bridge's game-service records registered under their identifiers and
// found again, typed, by the identifier a native result names.
#include <gtest/gtest.h>

#include "game/plugins/game_services/GameServiceObject.h"
#include "platform/pravik/String.h"
#include "tests/support/RaisedFailure.h"

namespace GameServiceObjectTests
{
// Two sibling types with nothing of their own, so that a record of one can be looked up as the
// other and the cast fails.
class PlayerRecord : public game::GameServiceObject
{
    PRAVIK_OBJECT(PlayerRecord, game::GameServiceObject)
};
class ScoreRecord : public game::GameServiceObject
{
    PRAVIK_OBJECT(ScoreRecord, game::GameServiceObject)
};
PRAVIK_DEFINE_CLASS(PlayerRecord, {.image = "Assembly - Game.dll", .name = "PlayerRecord"});
PRAVIK_DEFINE_CLASS(ScoreRecord, {.image = "Assembly - Game.dll", .name = "ScoreRecord"});

namespace
{
using game::GameServiceObject;
using System::String;

TEST(GameServiceObject, ARecordIsFoundByItsIdentifierAsItsOwnType)
{
    // Constructing a record is enough to register it; nothing else is called before the lookups.
    auto* player = pravik::New<PlayerRecord>(String::New("lookup-player"));
    auto* score = pravik::New<ScoreRecord>(String::New("lookup-score"));
    EXPECT_EQ(GameServiceObject::Lookup<PlayerRecord>(String::New("lookup-player")), player);
    // Asking for the base type also works, and returns the same object.
    EXPECT_EQ(GameServiceObject::Lookup<GameServiceObject>(String::New("lookup-score")), score);
    // An unknown identifier gives null and raises nothing.
    EXPECT_EQ(GameServiceObject::Lookup<PlayerRecord>(String::New("lookup-nobody")), nullptr);
    EXPECT_EQ(player->get_Identifier()->ToUtf8(), "lookup-player");

    auto* again = pravik::New<PlayerRecord>(String::New("lookup-player"));
    EXPECT_EQ(GameServiceObject::Lookup<PlayerRecord>(String::New("lookup-player")), again)
        << "a later record of the same identifier replaces the earlier";

    // The record exists but is a ScoreRecord, so a wrong type raises an exception, where a missing
    // record only gives null.
    EXPECT_EQ(RaisedFailure([] { GameServiceObject::Lookup<PlayerRecord>(String::New("lookup-score")); }),
              "InvalidCastException");
    // The same identifier was found a moment ago without the flag, so the failure comes from the
    // flag alone.
    EXPECT_EQ(
        RaisedFailure([] { GameServiceObject::Lookup<PlayerRecord>(String::New("lookup-player"), true); }),
        "NullReferenceException")
        << "the flag selects no table";
    // A null identifier is refused as an argument and is not treated as one that is merely not
    // found.
    EXPECT_EQ(RaisedFailure([] { GameServiceObject::Lookup<PlayerRecord>(nullptr); }),
              "ArgumentNullException");
}

} // namespace
} // namespace GameServiceObjectTests
