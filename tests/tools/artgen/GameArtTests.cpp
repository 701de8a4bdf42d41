// The game's built atlases against what the game's data asks of them: every
// icon and preview the data names (traps, tiers, spells, upgrades, modes,
// bonuses, achievements) and every sprite of each tile set a stage is laid
// out in is a sprite of one of the atlases the art generator drew.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace
{
std::string Text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of every atlas description's sprites ("n name" lines).
std::set<std::string> AtlasSprites()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TAVRO_GAME_ART_DIR))
    {
        if (entry.path().extension() != ".txt")
            continue;
        std::istringstream lines(Text(entry.path()));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("n ", 0) == 0)
                names.insert(line.substr(2));
    }
    return names;
}

// The object that follows "name": in the JSON text, braces and all.
std::string Member(const std::string& json, const std::string& name)
{
    const size_t key = json.find("\"" + name + "\"");
    const size_t open = key == std::string::npos ? key : json.find('{', key);
    if (open == std::string::npos)
        return "";
    int depth = 0;
    for (size_t at = open; at < json.size(); ++at)
    {
        depth += json[at] == '{' ? 1 : json[at] == '}' ? -1 : 0;
        if (depth == 0)
            return json.substr(open, at - open + 1);
    }
    return "";
}
} // namespace

TEST(GameArt, EverySpriteTheDataNamesIsInTheBuiltAtlases)
{
    const std::set<std::string> sprites = AtlasSprites();
    ASSERT_GT(sprites.size(), 100u);
    const std::filesystem::path data = std::filesystem::path(TAVRO_GAME_CONTENT_DIR) / "data";
    size_t asked = 0;
    const std::regex named("\"(icon|iconSpriteName|previewSprite)\"\\s*:\\s*\"([^\"]+)\"");
    for (const auto& entry : std::filesystem::directory_iterator(data))
    {
        const std::string json = Text(entry.path());
        for (std::sregex_iterator it(json.begin(), json.end(), named), end; it != end; ++it, ++asked)
            EXPECT_TRUE(sprites.count((*it)[2].str()) != 0)
                << entry.path().filename().string() << " names the sprite " << (*it)[2].str();
    }
    EXPECT_GT(asked, 50u);

    // The tile sets of the stages' layouts: every quoted value of each (the
    // sprites of its floors, gates, walls and the rest), but its fluid's
    // on/off option.
    const std::string stages = Text(data / "stages.json"), tilesets = Text(data / "tilesets.json");
    const std::regex level("\"level\"\\s*:\\s*\"([^\"]+)\""), tileset("\"tileset\"\\s*:\\s*\"([^\"]+)\"");
    std::set<std::string> sets;
    for (std::sregex_iterator it(stages.begin(), stages.end(), level), end; it != end; ++it)
    {
        const std::string layout =
            Text(std::filesystem::path(TAVRO_GAME_CONTENT_DIR) / "levels" / ((*it)[1].str() + ".json"));
        std::smatch set;
        ASSERT_TRUE(std::regex_search(layout, set, tileset)) << (*it)[1].str();
        sets.insert(set[1].str());
    }
    ASSERT_FALSE(sets.empty());
    const std::regex value("\"([^\"]*)\"\\s*([:,\\]}])");
    for (const std::string& set : sets)
    {
        SCOPED_TRACE("tile set " + set);
        const std::string block = Member(tilesets, set);
        ASSERT_FALSE(block.empty());
        std::string previous;
        for (std::sregex_iterator it(block.begin(), block.end(), value), end; it != end; ++it)
        {
            const std::string text = (*it)[1].str();
            const bool key = (*it)[2].str() == ":";
            if (!key && previous != "option" && !text.empty())
            {
                EXPECT_TRUE(sprites.count(text) != 0) << "the tile set names the sprite " << text;
            }
            previous = key ? text : "";
        }
    }
}
