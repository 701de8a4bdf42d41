// The data builder's checks of the game's documents, each run on a small level
// and tile set of the test's own: what the player could not read or build
// from is refused with the file and the place of the value at fault.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tools/databuilder/content/GameContent.h"

namespace GameContentTests
{
namespace
{
// A tile set the checks accept, though its abyss "corner" list is empty. The damage cases find
// their spot by exact text, so spacing and key order matter here. The wall, rail and spiked wall
// use different sprite letters so that a search for "end" with "w" hits the wall alone.
const char* const kTilesets = R"({
  "stone": {
    "floor": [{"name": "floor-a", "rotationEnabled": true}],
    "gate": {"1": ["gate-a"]},
    "entrance": {"1": ["entrance-a"]},
    "wall": {"corner": ["w"], "lone": ["w"], "end": ["w"], "bend": ["w"], "straight": ["w"], "tee": ["w"],
             "full": ["w"]},
    "abyss": {"edge": ["abyss-edge"], "corner": [], "full": ["abyss-full"]},
    "obstacle": ["rock"],
    "rail": {"straight": ["r"], "bend": ["r"], "start": ["r"], "end": ["r"]},
    "spikedwall": {"corner": ["s"], "lone": ["s"], "end": ["s"], "bend": ["s"], "straight": ["s"], "tee": ["s"],
                   "full": ["s"]},
    "fluid": {"backdropA": "backdrop", "option": "on"}
  }
}
)";

// A board of 4 rows by 5 columns that passes as it stands. The route markers a, b and 7 stand in
// the field, and 1 is the key of a checkpoint whose mask has the board's size. Moving the
// "tileset" line also moves the place 4:14 that a test below spells out.
const char* const kLevel = R"({
  "title": "A hall",
  "startGold": 400,
  "tileset": "stone",
  "route": [["a", "1", "7"], ["b", "7"]],
  "field": [
    "11111",
    "a0007",
    "b0001",
    "11111"
  ],
  "checkpoints": {"1": ["11111", "1!001", "10001", "11111"]},
  "decorations": [{"type": 0, "row": 1, "col": 2, "rotation": 90}],
  "sacrificialPits": [{"left": 1, "bottom": 1, "right": 2, "top": 1}],
  "prebuiltTraps": [{"row": 2, "col": 2, "type": 0}]
}
)";

// "line:column" of a byte of the text, both from 1.
std::string PlaceOf(const std::string& text, size_t byte)
{
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i)
    {
        column = text[i] == '\n' ? 1 : column + 1;
        line += text[i] == '\n' ? 1 : 0;
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// The text with its first `from` replaced by `to`.
std::string Damaged(const std::string& text, const std::string& from, const std::string& to)
{
    // A `from` that is not found leaves the text unchanged; the callers compare the result with
    // the original to catch a case that damages nothing.
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.substr(0, at) + to + text.substr(at + from.size());
}

struct Damage
{
    std::string from, to;
    // Must be long enough for its first match to be the right one: "7]" skips the quoted markers
    // and finds the bare number, and the double bracket in "\"1\", \"7\"]]" picks the second
    // route, not the first.
    std::string at;     // where the fault is reported: the first place of this in the damaged text
    std::string reason; // after the place
};

// Checks the tile sets (they fill the known ones) and then the document.
bool Check(const std::string& resourcePath, const std::string& text, std::string& error)
{
    // Starts empty for each call, so no names carry over between cases. The tile sets go first
    // because the level's "tileset" is looked up among the names they add.
    KnownNames known;
    if (!CheckGameDocument({"data/tilesets", "tilesets.json", kTilesets}, known, error))
        return false;
    return CheckGameDocument({resourcePath, resourcePath + ".json", text}, known, error);
}

// The whole message must match, file and place included. A fatal assertion in here leaves only
// this function, so the caller's loop still runs its remaining cases.
void ExpectRefused(const char* resourcePath, const std::string& original, const Damage& damage)
{
    const std::string text = Damaged(original, damage.from, damage.to);
    ASSERT_NE(text, original) << damage.from;
    std::string error;
    EXPECT_FALSE(Check(resourcePath, text, error)) << text;
    const size_t at = text.find(damage.at);
    ASSERT_NE(at, std::string::npos) << damage.at;
    EXPECT_EQ(error, std::string(resourcePath) + ".json:" + PlaceOf(text, at) + ": " + damage.reason);
}
} // namespace

// The damage cases rest on this: if a fixture were refused by itself, they would not show that the
// damage was the cause.
TEST(GameContentChecks, TheFixturesPass)
{
    std::string error;
    EXPECT_TRUE(Check("levels/hall", kLevel, error)) << error;
}

TEST(GameContentChecks, ALevelThePlayerCouldNotBuildIsRefusedAtItsFault)
{
    const std::string wholeNumber = ", not a whole number from -2147483648 to 2147483647";
    // Some values get past one check to reach a later one. "c" is a hexadecimal digit but not on
    // the board, while "z" is not even a digit. A right edge of 2147483647 is a valid whole
    // number, so it is the board check that refuses it. In the nesting case the first "[[[]"
    // starts at the 128th of 130 brackets, which is level 129 counting the document's own object.
    const Damage cases[] = {
        {"\"startGold\": 400", "\"startGold\": [400]", "[400]", "startGold is a list" + wholeNumber},
        // Members are read in any letter case, the last one kept.
        {"\"startGold\": 400", "\"startGold\": 400, \"STARTGOLD\": \"lots\"", "\"lots\"",
         "STARTGOLD is a text" + wholeNumber},
        {"[\"b\", \"7\"]", "5", "5]", "route[1] is 5, not a list"},
        {"[\"b\", \"7\"]", "[\"b\", 7]", "7]", "route[1][1] is 7, not a text"},
        {"\"col\": 2", "\"col\": 4294967296", "4294967296", "decorations[0].col is 4294967296" + wholeNumber},
        {"\"row\": 1,", "\"row\": 1e308,", "1e308", "decorations[0].row is 1e+308" + wholeNumber},
        {"\"rotation\": 90", "\"rotation\": 0.5", "0.5", "decorations[0].rotation is 0.5" + wholeNumber},
        {"[{\"type\": 0,", "[null, {\"type\": 0,", "null", "decorations[0] is null, not an object"},
        {"\"startGold\": 400", "\"startGold\": 1e999", "1e999", "number overflow parsing '1e999'"},
        {"\"title\": \"A hall\"", "\"title\": " + std::string(130, '[') + std::string(130, ']'), "[[[]",
         "the document nests deeper than 128 levels"},
        {"{\"1\": [\"11111\"", "{\"2\": [\"11111\"", "\"1\", \"7\"", "the checkpoint 1 has no mask"},
        {"{\"1\": [\"11111\"", "{\"one\": [\"11111\"", "[\"11111\", \"1!",
         "the key \"one\" of checkpoints is not a whole number from -2147483648 to 2147483647"},
        {"\"1!001\", \"10001\", \"11111\"]", "\"1!001\", \"10001\"]", "[\"11111\", \"1!",
         "checkpoint 1 has 3 rows, not 4"},
        {"[\"b\", \"7\"]", "[\"z\", \"7\"]", "\"z\"",
         "route 1 has a marker that is not a hexadecimal number"},
        {"[\"b\", \"7\"]", "[\"c\", \"7\"]", "\"c\"",
         "route 1's marker \"c\" names no entrance or exit of the board"},
        {"[\"b\", \"7\"]", "[]", "[]", "route 1 does not have one to three markers"},
        {"[\"b\", \"7\"]", "[\"b\", \"1\", \"7\"]", "\"1\", \"7\"]]", "two routes share the checkpoint 1"},
        {"\"b0001\"", "\"b0q01\"", "\"b0q01\"", "field row 2 column 2 is not a cell glyph"},
        {"\"b0001\"", "\"b001\"", "\"b001\"", "field row 2 has 4 cells, not 5"},
        {"\"tileset\": \"stone\"", "\"tileset\": \"lava\"", "\"lava\"",
         "no tile set of data/tilesets is called \"lava\""},
        {"\"right\": 2", "\"right\": 2147483647", "{\"left\"", "sacrificial pit 0 does not lie on the board"},
        {"\"row\": 2, \"col\": 2", "\"row\": 9, \"col\": 2", "{\"row\": 9",
         "the prebuilt trap at (9, 2) has no free cell"},
        {"\"type\": 0}", "\"type\": true}", "true}",
         "prebuiltTraps[0].type is true, not a trap kind's name or number"},
    };
    for (const Damage& damage : cases)
    {
        // Cut to 60 characters because the nesting case's replacement is over 260 long.
        SCOPED_TRACE(damage.to.substr(0, 60));
        ExpectRefused("levels/hall", kLevel, damage);
    }
}

TEST(GameContentChecks, TileSetsWithoutAGroupTheBoardBuilderPicksFromAreRefused)
{
    // A missing group is reported at the object that lacks it, as there is no value to point to;
    // an empty or null one is reported at the value itself.
    const Damage cases[] = {
        {"\"end\": [\"w\"], ", "", "{\"corner\": [\"w\"]",
         "the tile set \"stone\" has no \"wall.end\" sprite"},
        {"\"name\": \"floor-a\", ", "", "{\"rotationEnabled\"",
         "floor sprite 0 of the tile set \"stone\" has no \"name\""},
        {"\"floor\": [{\"name\": \"floor-a\", \"rotationEnabled\": true}]", "\"floor\": []", "[]",
         "the tile set \"stone\" has no \"floor\" sprite"},
        {"\"gate\": {\"1\": [\"gate-a\"]}", "\"gate\": {\"1\": [\"gate-a\"], \"2\": []}", "[]}",
         "the tile set \"stone\"'s \"gate.2\" has no sprite"},
        {"\"obstacle\": [\"rock\"]", "\"obstacle\": [\"rock\", null]", "null",
         "stone.obstacle[1] is null, not a text"},
        {"\"stone\": {", "\"stone\": null, \"other\": {", "null", "stone is null, not an object"},
    };
    for (const Damage& damage : cases)
    {
        SCOPED_TRACE(damage.to.substr(0, 60));
        // Does not go through ExpectRefused, whose Check would first load the undamaged tile sets.
        const std::string text = Damaged(kTilesets, damage.from, damage.to);
        ASSERT_NE(text, kTilesets) << damage.from;
        KnownNames known;
        std::string error;
        EXPECT_FALSE(CheckGameDocument({"data/tilesets", "tilesets.json", text}, known, error));
        EXPECT_EQ(error, "tilesets.json:" + PlaceOf(text, text.find(damage.at)) + ": " + damage.reason);
    }
    // No tile sets at all: every level's is unknown.
    KnownNames known;
    std::string error;
    EXPECT_FALSE(CheckGameDocument({"data/tilesets", "tilesets.json", "null"}, known, error));
    EXPECT_EQ(error, "tilesets.json:1:1: the document is null, not an object");
    // Uses the same `known` as the refused document above, which added no tile set, so even the
    // sound level fails at its "stone".
    EXPECT_FALSE(CheckGameDocument({"levels/hall", "hall.json", kLevel}, known, error));
    // A match at position 0 means the error starts with this text; whatever follows it is left
    // open.
    EXPECT_EQ(error.rfind("hall.json:4:14: no tile set of data/tilesets is called \"stone\"", 0), 0u)
        << error;
}

// The lists the builder reads beside the documents: the clip list and the
// atlas descriptions' sprite names.
TEST(GameContentChecks, ClipListsAndAtlasDescriptionsGiveTheirNames)
{
    // Blank lines give no name, and a last line without a newline still counts.
    EXPECT_EQ(ClipListNames("a\n\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(ClipListNames("").empty());
    std::set<std::string> names;
    // Only "n" followed by a space and a name counts: the size and "r" lines, the bare "n" and
    // "nx" add nothing.
    AddAtlasSpriteNames("size 64 64\nn first\nr 0 0 8 8\nn second\nn\nnx\n", names);
    EXPECT_EQ(names, (std::set<std::string>{"first", "second"}));
}
} // namespace GameContentTests
