// The sample game's atlases as artgen drew them at build time: decoded by the
// engine and built into collections from their descriptions, every sprite is
// found by name and its atlas coordinates' centre shows its own colour.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/Joined.h"
#include "tools/artgen/ArtGen.h"

namespace ArtAtlasTests
{
namespace
{
using game::px2dPixelScaleSettings;
using game::px2dRuntimeCollectionBuilder;
using game::px2dSpriteCollectionData;
using game::px2dSpriteRecord;

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ArtAtlases : public ToolkitSceneTest
{
};

TEST_F(ArtAtlases, EverySpriteIsFoundByNameAndItsUvCentreShowsItsColour)
{
    int atlases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAVRO_GAME_SPRITES_DIR))
    {
        if (entry.path().extension() != ".sprites")
            continue;
        ++atlases;
        std::string stem = entry.path().stem().string();
        SCOPED_TRACE(stem);
        std::vector<artgen::SpriteDef> sprites;
        std::string error;
        ASSERT_TRUE(artgen::ParseSprites(ReadAll(entry.path().string()), stem, sprites, error)) << error;

        std::string png = ReadAll(Joined({TAVRO_GAME_ART_DIR, "/", stem, ".png"}));
        auto* bytes = pravik::Array<uint8_t>::New(static_cast<uint32_t>(png.size()));
        std::copy(png.begin(), png.end(), bytes->Data());
        auto* texture = pravik::New<TavroEngine::Texture2D>(4, 4);
        ASSERT_TRUE(texture->LoadImage(bytes));
        std::string description = ReadAll(Joined({TAVRO_GAME_ART_DIR, "/", stem, ".txt"}));
        px2dSpriteCollectionData* collection = px2dRuntimeCollectionBuilder::BuildFromDescription(
            px2dPixelScaleSettings::Default(), System::String::New(description), texture);
        ASSERT_NE(collection, nullptr);
        ASSERT_EQ(collection->SpriteCount(), static_cast<int32_t>(sprites.size()));

        int32_t width = texture->get_width();
        int32_t height = texture->get_height();
        pravik::Array<TavroEngine::Color32>* pixels = texture->GetPixels32();
        for (const artgen::SpriteDef& sprite : sprites)
        {
            SCOPED_TRACE(sprite.name);
            px2dSpriteRecord* record = collection->FindRecordByName(System::String::New(sprite.name));
            ASSERT_NE(record, nullptr);
            TavroEngine::Vector2 uv0 = record->vertexUvs->Data()[0];
            TavroEngine::Vector2 uv3 = record->vertexUvs->Data()[3];
            int32_t column =
                static_cast<int32_t>(std::floor((uv0.x + uv3.x) * 0.5f * static_cast<float>(width)));
            int32_t row =
                static_cast<int32_t>(std::floor((uv0.y + uv3.y) * 0.5f * static_cast<float>(height)));
            // The pixel of the sprite drawn there: the atlas's rows run from
            // the bottom, the sprites file's from the top.
            artgen::Atlas atlas;
            ASSERT_TRUE(artgen::BuildAtlas(sprites, atlas, error));
            const artgen::PackedSprite* placed = nullptr;
            for (const artgen::PackedSprite& part : atlas.placed)
                if (part.sprite->name == sprite.name)
                    placed = &part;
            ASSERT_NE(placed, nullptr);
            // A hollow sprite (a ring, an edge piece drawn along one side) is
            // see-through at its centre: step out from the centre, row by row
            // inside the sprite's own span, to the nearest drawn pixel, so
            // that a colour is always compared.
            auto expectedAt = [&](int32_t atColumn, int32_t atRow)
            {
                int32_t x = atColumn - placed->atlasX + placed->left;
                int32_t y = (height - 1 - atRow) - placed->atlasY + placed->top;
                return artgen::ColourAt(sprite, x, y);
            };
            int32_t probe = column;
            int32_t probeRow = row;
            bool found = false;
            for (int32_t rowStep = 0; !found && rowStep <= placed->height / 2; ++rowStep)
                for (int32_t atRow : {row + rowStep, row - rowStep})
                    for (int32_t step = 0; !found && step <= placed->width / 2; ++step)
                        for (int32_t atColumn : {column + step, column - step})
                            if (!found && expectedAt(atColumn, atRow).a != 0)
                            {
                                probe = atColumn;
                                probeRow = atRow;
                                found = true;
                            }
            TavroEngine::Color32 seen = pixels->Data()[probeRow * width + probe];
            artgen::Colour expected = expectedAt(probe, probeRow);
            // A sprite may be drawn empty on purpose (a slot of a numbered
            // set that no cell uses); its centre is then see-through.
            EXPECT_TRUE(found || sprite.name.find("unused") != std::string::npos);
            EXPECT_EQ(seen.r, expected.r);
            EXPECT_EQ(seen.g, expected.g);
            EXPECT_EQ(seen.b, expected.b);
            EXPECT_EQ(seen.a, expected.a);
        }
    }
    EXPECT_GE(atlases, 1);
}

} // namespace
} // namespace ArtAtlasTests
