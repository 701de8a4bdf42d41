// The localised text mesh: on its first build while the game plays, a mesh
// in one of the three base fonts takes its language's font and factor (its
// scale times the factor, its line spacing over it), after a per-language
// scale of the scene's when there is one; English keeps everything; and a
// text that begins with the key marker is shown translated, or as the key
// when the table lacks it.
#include <gtest/gtest.h>

#include "game/text/LocalizedTextMesh.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "managed/engine/core/GameObject.h"
#include "tests/game/screens/MenuScene.h"

namespace LocalizedTextMeshTests
{
namespace
{
using game::GameLanguage;
using game::LocalizedTextMesh;
using game::px2dFontData;
using game::TextLocalizer;
using TavroEngine::Vector3;

constexpr const char* kTexts = R"({"English": {"$hello": "Hello"}, "Korean": {"$hello": "Annyeong"},
  "Japanese": {"$hello": "Konnichiwa"}, "Russian": {"$hello": "Privet"}})";

class LocalizedTextScene : public MenuScene
{
protected:
    void SetUp() override
    {
        MenuScene::SetUp();
        LocalizedTextMesh::ResetForNewRun();
        SetTextTable(kTexts);
        Publish();
        const char* const* groups[] = {LocalizedTextMesh::kBaseFontPaths, LocalizedTextMesh::kKoreanFontPaths,
                                       LocalizedTextMesh::kChineseFontPaths,
                                       LocalizedTextMesh::kJapaneseFontPaths};
        for (const char* const* paths : groups)
            for (int i = 0; i < 3; ++i)
            {
                TavroEngine::GameObject* holder = MakeGameObject(paths[i]);
                px2dFontData* font = holder->AddComponent<px2dFontData>();
                font->lineAdvance = 0.1f;
                font->glyphTable = pravik::Array<game::px2dGlyph*>::New(0);
                m_Resources.Add(paths[i], holder);
                m_Fonts[paths[i]] = font;
            }
    }
    void TearDown() override
    {
        LocalizedTextMesh::ResetForNewRun();
        MenuScene::TearDown();
    }

    // A mesh at scale 1 and line spacing 0.6, built once.
    LocalizedTextMesh* Mesh(GameLanguage language)
    {
        TextLocalizer::SetLanguage(int32_t(language));
        LocalizedTextMesh* mesh = Drawn("Text")->AddComponent<LocalizedTextMesh>();
        mesh->SetScale(Vector3(1, 1, 1));
        mesh->SetLineGap(0.6f);
        return mesh;
    }
    void Build(LocalizedTextMesh* mesh, const char* fontPath)
    {
        SetFontAndCommit(mesh, m_Fonts[fontPath]);
        mesh->BuildMesh();
    }

    std::map<std::string, px2dFontData*> m_Fonts;
};

TEST_F(LocalizedTextScene, KoreanTurnsFontBIntoKoreanBAtAScaleOf0Point3)
{
    LocalizedTextMesh* mesh = Mesh(GameLanguage::Korean);
    Build(mesh, "fonts/base_b");
    EXPECT_EQ(mesh->GetFont(), m_Fonts["fonts/ko_b"]);
    EXPECT_FLOAT_EQ(mesh->GetScale().x, 0.3f);
    EXPECT_FLOAT_EQ(mesh->GetScale().z, 0.3f);
    EXPECT_FLOAT_EQ(mesh->GetLineGap(), 0.6f / 0.3f);
    EXPECT_TRUE(mesh->languageApplied);
    // Once only: a second build changes nothing more.
    mesh->BuildMesh();
    EXPECT_FLOAT_EQ(mesh->GetScale().x, 0.3f);
}

TEST_F(LocalizedTextScene, EnglishKeepsFontScaleAndSpacing)
{
    LocalizedTextMesh* mesh = Mesh(GameLanguage::English);
    Build(mesh, "fonts/base_a");
    EXPECT_EQ(mesh->GetFont(), m_Fonts["fonts/base_a"]);
    EXPECT_FLOAT_EQ(mesh->GetScale().x, 1.0f);
    EXPECT_FLOAT_EQ(mesh->GetLineGap(), 0.6f);
}

TEST_F(LocalizedTextScene, ALanguageScaleOfTheSceneComesBeforeTheFactor)
{
    LocalizedTextMesh* mesh = Mesh(GameLanguage::Japanese);
    mesh->languageScales = pravik::Array<game::LanguageScale>::New(
        {game::LanguageScale{GameLanguage::Korean, 5.0f}, game::LanguageScale{GameLanguage::Japanese, 2.0f}});
    Build(mesh, "fonts/base_a");
    EXPECT_EQ(mesh->GetFont(), m_Fonts["fonts/ja_a"]);
    EXPECT_FLOAT_EQ(mesh->GetScale().x, 0.5f);
}

TEST_F(LocalizedTextScene, RussianTurnsFontBIntoFontAAQuarterLarger)
{
    LocalizedTextMesh* mesh = Mesh(GameLanguage::Russian);
    Build(mesh, "fonts/base_b");
    EXPECT_EQ(mesh->GetFont(), m_Fonts["fonts/base_a"]);
    EXPECT_FLOAT_EQ(mesh->GetScale().x, 1.25f);
    // A font outside the three keeps itself.
    LocalizedTextMesh* other = Mesh(GameLanguage::Russian);
    Build(other, "fonts/ko_a");
    EXPECT_EQ(other->GetFont(), m_Fonts["fonts/ko_a"]);
    EXPECT_FLOAT_EQ(other->GetScale().x, 1.0f);
}

TEST_F(LocalizedTextScene, KeysAreShownTranslatedAndAMissingKeyAsItself)
{
    LocalizedTextMesh* mesh = Mesh(GameLanguage::Korean);
    EXPECT_EQ(Utf8(mesh->WrapToString(Str("$hello"))), "Annyeong");
    EXPECT_EQ(Utf8(mesh->WrapToString(Str("$missing"))), "$missing");
    EXPECT_EQ(Utf8(mesh->WrapToString(Str("plain"))), "plain");
}

} // namespace
} // namespace LocalizedTextMeshTests
