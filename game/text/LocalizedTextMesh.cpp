/*
 * Swaps a mesh's base font for the one of the current language and corrects scale and line gap to
 * match. BuildMesh does this before the base class builds, so the geometry is made with the final
 * font. The maps from base font to replacement are static: the first mesh that needs them builds
 * them and the others reuse them. The flag of each mesh keeps the scale factor from being
 * multiplied in twice. WrapText is independent of this and translates marked keys before the lines
 * are broken.
 */
#include "game/text/LocalizedTextMesh.h"

#include "game/toolkit2d/text/px2dFontData.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Resources.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::Object;
using TavroEngine::Vector3;

// Looked up first by language, then by the base font's pointer.
LocalizedTextMesh::FontMaps* LocalizedTextMesh::fontMaps = nullptr;

void LocalizedTextMesh::Ctor()
{
    px2dTextMesh::Ctor();
}

px2dFontData* LocalizedTextMesh::LoadFont(String* path)
{
    // The font is a component of a game object in the resources; a path that yields no such object
    // gives null.
    auto* holder = pravik::As<TavroEngine::GameObject>(TavroEngine::Resources::Load(path));
    if (!Object::op_Implicit(holder))
        return nullptr;
    return holder->GetComponent<px2dFontData>();
}

void LocalizedTextMesh::BuildFontMaps()
{
    // Loaded before the rows are read, because the base fonts are the keys of every table and also
    // the replacements for languages without fonts of their own.
    px2dFontData* base[3];
    for (int i = 0; i < 3; ++i)
        base[i] = LoadFont(String::New(kBaseFontPaths[i]));
    fontMaps = pravik::New<FontMaps>();
    struct Row
    {
        GameLanguage language;
        const char* const* paths; // null: the base fonts
        int32_t from[3];          // which base font each one replaces with
        float scales[3];
    };
    const Row rows[] = {
        {GameLanguage::Korean, kKoreanFontPaths, {0, 1, 2}, {0.25f, 0.3f, 0.35f}},
        {GameLanguage::French, nullptr, {0, 1, 2}, {1.0f, 1.0f, 1.0f}},
        {GameLanguage::Chinese, kChineseFontPaths, {0, 1, 2}, {0.25f, 0.35f, 0.4f}},
        {GameLanguage::Japanese, kJapaneseFontPaths, {0, 1, 2}, {0.25f, 0.35f, 0.4f}},
        {GameLanguage::German, nullptr, {0, 1, 2}, {1.0f, 1.0f, 1.0f}},
        // Russian: B becomes A, larger.
        {GameLanguage::Russian, nullptr, {0, 0, 2}, {1.0f, 1.25f, 1.0f}},
    };
    for (const Row& row : rows)
    {
        auto* table = pravik::New<FontTable>();
        for (int i = 0; i < 3; ++i)
        {
            // The from column counts only where paths is null. For Russian, i = 1 takes base[0] at
            // 1.25, so B turns into a larger A; for Korean, i = 1 loads its second path at 0.3.
            px2dFontData* replacement =
                row.paths != nullptr ? LoadFont(String::New(row.paths[i])) : base[row.from[i]];
            // A base font that did not load cannot be a key. The second test covers two base paths
            // that yield the same font, since Add raises an error on a duplicate key.
            if (base[i] != nullptr && !table->ContainsKey(base[i]))
                table->Add(base[i], FontInfo{replacement, row.scales[i]});
        }
        fontMaps->Add(row.language, table);
    }
}

void LocalizedTextMesh::ApplyLanguage()
{
    // Outside play the flag stays unset, so the switch still happens at the first build in play.
    if (languageApplied || !TavroEngine::Application::get_isPlaying())
        return;
    const int32_t language = TextLocalizer::get_CurrentLanguage();
    // English also leaves the flag unset: a mesh built in English can still switch at a later
    // build, whereas one that has switched keeps its font when the language changes again.
    if (language == 0)
        return;
    if (fontMaps == nullptr || fontMaps->get_Count() == 0)
        BuildFontMaps();
    FontTable* table = nullptr;
    FontInfo info{};
    px2dFontData* current = GetFont();
    if (!fontMaps->TryGetValue(GameLanguage(language), &table) || current == nullptr ||
        !table->TryGetValue(current, &info))
    {
        // Not a base font: kept.
        languageApplied = true;
        return;
    }
    SetFont(info.Font);
    // An entry for the language replaces the mesh's scale outright, and the font's factor is
    // applied on top. An entry of 2 for Japanese with base font C ends at 2 * 0.4 = 0.8. This must
    // therefore come before the multiplication.
    if (languageScales != nullptr)
        for (const LanguageScale& entry : *languageScales)
            if (int32_t(entry.language) == language)
                SetScale(Vector3(entry.scale, entry.scale, entry.scale));
    const Vector3 scale = GetScale();
    SetScale(Vector3(scale.x * info.scale, scale.y * info.scale, scale.z * info.scale));
    // Dividing by the same factor keeps gap times factor constant: a gap of 1 with factor 0.25
    // becomes 4, and 4 * 0.25 is 1 again.
    SetLineGap(GetLineGap() / info.scale);
    languageApplied = true;
}

void LocalizedTextMesh::BuildMesh()
{
    ApplyLanguage();
    px2dTextMesh::BuildMesh();
}

void LocalizedTextMesh::WrapText(String*& target, String* source)
{
    // Translation has to precede wrapping, as the breaks depend on the words shown. Only the local
    // pointer changes, so the caller's string is still the key.
    if (source != nullptr && source->StartsWith(String::New(TextLocalizer::kKeyMarker)))
        source = TextLocalizer::Get(source);
    px2dTextMesh::WrapText(target, source);
}

void LocalizedTextMesh::CopyFromOtherTextMesh()
{
    pravik::Array<px2dTextMesh*>* meshes = get_gameObject()->GetComponents<px2dTextMesh>();
    if (meshes == nullptr)
        return;
    for (px2dTextMesh* other : *meshes)
    {
        // The search returns this mesh too, as it is a px2dTextMesh itself. With several others
        // each overwrites the one before, so the last in the array wins; languageScales and
        // languageApplied are not copied.
        if (other == this || !Object::op_Implicit(other))
            continue;
        SetFont(other->GetFont());
        SetText(other->GetText());
        SetScale(other->GetScale());
        SetLetterGap(other->GetLetterGap());
        SetLineGap(other->GetLineGap());
        SetAnchor(other->GetAnchor());
        SetWrapWidth(other->GetWrapWidth());
        SetWrapEnabled(other->GetWrapEnabled());
    }
}

namespace
{
pravik::FieldInfo kFontInfoFields[] = {
    PRAVIK_FIELD(FontInfo, Font, pravik::kFieldPublic),
    PRAVIK_FIELD(FontInfo, scale, pravik::kFieldPublic),
};
pravik::FieldInfo kLanguageScaleFields[] = {
    PRAVIK_FIELD(LanguageScale, language, pravik::kFieldPublic),
    PRAVIK_FIELD(LanguageScale, scale, pravik::kFieldPublic),
};
pravik::FieldInfo kLocalizedFields[] = {
    PRAVIK_FIELD(LocalizedTextMesh, languageScales, pravik::kFieldPublic),
    PRAVIK_FIELD(LocalizedTextMesh, languageApplied, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(LocalizedTextMesh, fontMaps, pravik::kFieldPrivate),
};
pravik::MethodInfo kLocalizedMethods[] = {
    PRAVIK_CTOR(LocalizedTextMesh, kPublicMethod),
    PRAVIK_METHOD(LocalizedTextMesh, BuildMesh, kVirtualMethod),
    PRAVIK_METHOD(LocalizedTextMesh, CopyFromOtherTextMesh, kPublicMethod),
    PRAVIK_METHOD(LocalizedTextMesh, BuildFontMaps, kStaticMethod),
    PRAVIK_METHOD(LocalizedTextMesh, LoadFont, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(FontInfo, {.image = kGameImage, .name = "FontInfo", .fields = kFontInfoFields});
PRAVIK_DEFINE_VALUE_TYPE(LanguageScale,
                         {.image = kGameImage, .name = "LanguageScale", .fields = kLanguageScaleFields});
PRAVIK_DEFINE_CLASS(LocalizedTextMesh, {.image = kGameImage,
                                        .name = "LocalizedTextMesh",
                                        .fields = kLocalizedFields,
                                        .methods = kLocalizedMethods});

} // namespace game
