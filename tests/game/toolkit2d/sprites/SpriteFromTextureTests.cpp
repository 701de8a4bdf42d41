// Sprites shown straight from a texture, and the collection source
// settings' upgrade of old data.
#include <gtest/gtest.h>

#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollection.h"
#include "game/toolkit2d/sprites/px2dSpriteFromTexture.h"
#include "managed/engine/rendering/Texture2D.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/Joined.h"

namespace SpriteFromTextureTests
{
namespace
{
using game::px2dSpriteAnchor;
using game::px2dSpriteFromTexture;
using System::String;
using TavroEngine::Vector3;

// The fixture builds on the scene test because the sprite component adds objects, renderers and a
// collection holder that need a live scene.
class SpritesFromTextures : public ToolkitSceneTest
{
protected:
    // Makes a new texture on each call, 64 pixels wide and 32 high. The name is set because the
    // generated collection's name is checked to be the prefix followed by "banner".
    static TavroEngine::Texture2D* Texture()
    {
        auto* texture = pravik::New<TavroEngine::Texture2D>(64, 32);
        texture->set_name(String::New("banner"));
        return texture;
    }
};

TEST_F(SpritesFromTextures, TheWholeTextureBecomesOneSpriteAboutItsAnchor)
{
    auto* gameObject = sprite_tests::MakeDrawnObject("shown");
    auto* shown = gameObject->AddComponent<px2dSpriteFromTexture>();
    EXPECT_FALSE(shown->HasCollection()); // no texture yet
    // Create builds the collection and the px2dSprite beside it, which is why the sprite is looked
    // up only afterwards. At 0.01 units a pixel the 64 x 32 texture is 0.64 x 0.32 units, so about
    // its centre the left edge lies at -0.32 and the top at 0.16.
    shown->Create(game::px2dPixelScaleSettings::Default(), Texture(), px2dSpriteAnchor::Center);
    ASSERT_TRUE(shown->HasCollection());
    auto* sprite = gameObject->GetComponent<game::px2dSprite>();
    ASSERT_NE(sprite, nullptr);
    pravik::Array<Vector3>* vertices = sprite->mesh->get_vertices();
    EXPECT_NEAR(vertices->Data()[0].x, -0.32f, 1e-6f);
    EXPECT_NEAR(vertices->Data()[3].y, 0.16f, 1e-6f);
    EXPECT_EQ(shown->generatedCollection->collectionName->ToUtf8(),
              Joined({px2dSpriteFromTexture::kCollectionPrefix, "banner"}));

    // A second Create on the same component moves the anchor to the corner: the left edge goes to
    // 0 and the top to 0.32. The sprite found earlier is still the one drawn, but its vertices are
    // fetched anew, so the checks read what the mesh holds now.
    shown->Create(game::px2dPixelScaleSettings::Default(), Texture(), px2dSpriteAnchor::BottomLeft);
    vertices = sprite->mesh->get_vertices();
    EXPECT_NEAR(vertices->Data()[0].x, 0, 1e-6f);
    EXPECT_NEAR(vertices->Data()[3].y, 0.32f, 1e-6f);
}

TEST_F(SpritesFromTextures, RebuildsKeepOneHolderAndDestructionClearsTheMaterial)
{
    auto* gameObject = sprite_tests::MakeDrawnObject("shown");
    auto* shown = gameObject->AddComponent<px2dSpriteFromTexture>();
    shown->Create(game::px2dPixelScaleSettings::Default(), Texture(), px2dSpriteAnchor::Center);
    // Kept across the rebuilds to show that the collection they replace is really destroyed: the
    // pointer can still be tested, and the conversion to bool then gives false.
    game::px2dSpriteCollectionData* first = shown->generatedCollection;
    shown->Rebuild();
    shown->Rebuild();
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(first));
    TavroEngine::GameObject* holder = shown->generatedCollection->get_gameObject();
    // The lookup goes by name, so it confirms that the name leads to the present holder and not to
    // one left behind by an earlier build.
    EXPECT_EQ(TavroEngine::GameObject::Find(holder->get_name()), holder);

    auto* renderer = gameObject->GetComponent<TavroEngine::Renderer>();
    EXPECT_NE(renderer->get_sharedMaterial(), nullptr);
    // Only the component is destroyed, at once and not at the end of the frame, so the renderer on
    // the same object can still be asked for its material. The holder object goes along with the
    // component.
    TavroEngine::Object::DestroyImmediate(shown);
    EXPECT_EQ(renderer->get_sharedMaterial(), nullptr);
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(holder));
}

TEST_F(SpritesFromTextures, OldCollectionSourcesUpgradeToTheCurrentVersion)
{
    auto* source = MakeGameObject("source")->AddComponent<game::px2dSpriteCollection>();
    EXPECT_EQ(source->pixelScale->pixelDensity, 100);
    EXPECT_EQ(source->maxTextureSize, 2048);
    auto* entry = pravik::New<game::px2dSpriteSourceEntry>();
    // The entry has no texture of its own yet. The old data kept textures in a separate list, and
    // the upgrade moves them across: the one texture in the list ends up in the one entry, and the
    // list is null afterwards.
    source->sourceSprites = pravik::Array<game::px2dSpriteSourceEntry*>::New({entry});
    TavroEngine::Texture* texture = Texture();
    source->SetLegacyTextureList(pravik::Array<TavroEngine::Texture*>::New({texture}));
    // The old half height and target height have to arrive unchanged in pixelScale, with scaleKind
    // 0.
    source->legacyHalfHeight = 4;
    source->legacyTargetHeight = 320;
    source->UpgradeSource();
    EXPECT_EQ(entry->texture, texture);
    EXPECT_EQ(source->GetLegacyTextureList(), nullptr);
    EXPECT_EQ(source->pixelScale->scaleKind, 0);
    EXPECT_EQ(source->pixelScale->viewHalfHeight, 4);
    EXPECT_EQ(source->pixelScale->targetHeight, 320);
    EXPECT_EQ(source->sourceVersion, 4);
    EXPECT_TRUE(source->allowMultipleAtlases);

    // Copies of entries are deep; outlines need three points when closed.
    auto* outline = pravik::New<game::px2dSourceOutline>();
    outline->points =
        pravik::Array<TavroEngine::Vector2>::New({TavroEngine::Vector2(0, 0), TavroEngine::Vector2(1, 0)});
    EXPECT_FALSE(outline->IsValid());
    outline->closed = false;
    EXPECT_TRUE(outline->IsValid());
    entry->polygonOutlines = pravik::Array<game::px2dSourceOutline*>::New({outline});
    auto* copy = pravik::New<game::px2dSpriteSourceEntry>();
    copy->CopyFrom(entry);
    EXPECT_NE(copy->polygonOutlines->Data()[0], outline);
    EXPECT_TRUE(copy->polygonOutlines->Data()[0]->SameAs(outline));
    // Outlines compare by content, so the copied outline equals its source, but entries do not
    // look through their outline arrays: a deep copy counts as different.
    EXPECT_FALSE(copy->SameAs(entry)); // other outline arrays
}

} // namespace
} // namespace SpriteFromTextureTests
