#pragma once
// LocalizedTextMesh: the game's text mesh, which adapts itself to the
// current language. The game's bitmap fonts cover English; for some
// languages each of the three base fonts is replaced by a font of that
// language, scaled so that its glyphs come out the size of the base
// font's. The switch happens once per mesh, on its first build while the
// game plays. Texts that begin with the key marker are translated when the
// mesh formats them. A mesh whose font is none of the base fonts keeps it.
#include <cstdint>

#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class px2dFontData;

struct FontInfo
{
    px2dFontData* Font;
    float scale;
};
PRAVIK_VALUE_TYPE(FontInfo);

struct LanguageScale
{
    GameLanguage language;
    float scale;
};
PRAVIK_VALUE_TYPE(LanguageScale);

class LocalizedTextMesh : public px2dTextMesh
{
    PRAVIK_OBJECT(LocalizedTextMesh, px2dTextMesh)
public:
    using FontTable = System::Collections::Generic::Dictionary<px2dFontData*, FontInfo>;
    using FontMaps = System::Collections::Generic::Dictionary<GameLanguage, FontTable*>;

    // The base fonts A, B, C, then each language's replacements.
    static constexpr const char* kBaseFontPaths[3] = {"fonts/base_a", "fonts/base_b", "fonts/base_c"};
    static constexpr const char* kKoreanFontPaths[3] = {"fonts/ko_a", "fonts/ko_b", "fonts/ko_c"};
    static constexpr const char* kChineseFontPaths[3] = {"fonts/zh_a", "fonts/zh_b", "fonts/zh_c"};
    static constexpr const char* kJapaneseFontPaths[3] = {"fonts/ja_a", "fonts/ja_b", "fonts/ja_c"};

    void Ctor();

    // The set-up build: the language once, then the mesh.
    void BuildMesh() override;
    // Keys (texts that begin with the key marker) are translated first.
    void WrapText(System::String*& target, System::String* source) override;
    void CopyFromOtherTextMesh();

    static void BuildFontMaps();
    static px2dFontData* LoadFont(System::String* path);

    pravik::Array<LanguageScale>* languageScales;
    bool languageApplied;

    static FontMaps* fontMaps;
    static void ResetForNewRun() { fontMaps = nullptr; }

private:
    void ApplyLanguage();
};

} // namespace game
