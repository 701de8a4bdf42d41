/*
 * Draws a level's board as a small picture on a sprite, from a custom level file, a resource or a
 * layout already in memory. Both loaders reduce their source to text and pass it to BuildFromText,
 * which decodes it and hands the layout to Build. The first step that fails logs its reason and
 * returns false up the chain. Build replaces counts, texture and sprite only after the painting
 * has succeeded, so a failed load leaves the previous preview in place.
 */
#include "game/screens/StageFieldPreview.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/board/FieldManager.h"
#include "game/board/FieldPicture.h"
#include "game/data/LevelLayout.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/TextAsset.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/json/JsonText.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::Object;

namespace
{
void StageFieldPreviewLogFault(const std::string& message)
{
    TavroEngine::Debug::LogError(String::New("The stage preview draws nothing: " + message));
}

// A name that stays inside its folder: not empty, no separator, no "..".
bool StageFieldPreviewIsPlainName(const std::string& name)
{
    // The test for ".." covers the whole name, so "a..b" is refused too. A NUL is refused because
    // system file calls end a path there, which would drop the extension added later.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

Color StageFieldPreview::CellColour(char16_t code)
{
    // The picture code keeps colours as four plain channels, passed on here in the same order as
    // in Build, so a single cell's colour agrees with the drawn one.
    const FieldPicture::Colour c = FieldPicture::CellColour(code);
    return Color(c[0], c[1], c[2], c[3]);
}

// Reads a file exactly one folder below the custom-level root: folder "mine" and name "first" lead
// to mine/first plus kFileExtension. An unset root is refused along with names that are not plain.
bool StageFieldPreview::LoadFromFile(String* directory, String* fileName)
{
    const std::string folder = String::ToUtf8(directory), name = String::ToUtf8(fileName);
    const std::string shown = folder + kFolderSeparator + name;
    if (!StageFieldPreviewIsPlainName(folder) || !StageFieldPreviewIsPlainName(name) ||
        String::IsNullOrEmpty(FieldManager::GetCustomLevelRoot()))
    {
        StageFieldPreviewLogFault("the level file \"" + shown +
                                  "\" is not a plain name under the custom-level folder");
        return false;
    }
    std::error_code failure;
    const std::filesystem::path root =
        std::filesystem::weakly_canonical(FieldManager::GetCustomLevelRoot()->ToUtf8(), failure);
    // Weakly canonical paths have their links resolved as far as the path exists, so a folder that
    // links elsewhere shows its real place to the test below. A file that does not exist passes
    // through and is reported when it fails to open.
    const std::filesystem::path file =
        std::filesystem::weakly_canonical(root / folder / (name + kFileExtension), failure);
    // The paths are compared part by part, and the file lies under the root only if all the root's
    // parts were matched. A comparison of characters would also accept "levels2" for the root
    // "levels".
    auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (failure || rootEnd != root.end())
    {
        StageFieldPreviewLogFault("the level file \"" + shown + "\" lies outside the custom-level folder");
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream.is_open())
    {
        StageFieldPreviewLogFault("the level file \"" + shown + "\" cannot be opened");
        return false;
    }
    std::stringstream read;
    read << stream.rdbuf();
    std::string text = read.str();
    // A UTF-8 byte order mark takes three bytes and is no part of the JSON, so it is cut before
    // the text is parsed.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return BuildFromText(String::New(text), String::New(shown));
}

bool StageFieldPreview::LoadFromResources(String* name)
{
    String* path = String::Concat(String::New(kResourcesPrefix), name);
    auto* asset = pravik::As<TavroEngine::TextAsset>(TavroEngine::Resources::Load(path));
    // A missing resource and one of another type both end here, as the cast gives null for a wrong
    // type.
    if (!Object::op_Implicit(asset))
    {
        StageFieldPreviewLogFault("the level \"" + String::ToUtf8(path) +
                                  "\" is not a text asset of the resources");
        return false;
    }
    return BuildFromText(asset->get_text(), path);
}

bool StageFieldPreview::BuildFromText(String* text, String* shownName)
{
    LevelLayout* level = nullptr;
    try
    {
        level = pravik::JsonText::Deserialize<LevelLayout*>(text, shownName);
    }
    catch (const pravik::ManagedException& failure)
    {
        // Only a fault in the text itself becomes a logged failure. Any other exception is thrown
        // on unchanged, so an error of the program is not reported as a bad level.
        if (failure.As<pravik::JsonTextException>() == nullptr)
            throw;
        StageFieldPreviewLogFault("the level \"" + String::ToUtf8(shownName) +
                                  "\" does not read: " + String::ToUtf8(failure.Get()->get_Message()));
        return false;
    }
    // Text can parse and still yield no object, and Build does not accept null.
    if (level == nullptr)
    {
        StageFieldPreviewLogFault("the level \"" + String::ToUtf8(shownName) + "\" holds no level");
        return false;
    }
    return Build(level);
}

// Needs a layout that is not null. It returns true even with no renderer linked; the texture and
// the counts are then still stored.
bool StageFieldPreview::Build(LevelLayout* level)
{
    FieldPicture picture;
    std::string fault;
    if (!FieldPicture::Paint(pravik::NotNull(level), picture, fault))
    {
        StageFieldPreviewLogFault(fault);
        return false;
    }
    if (picture.clipped)
        StageFieldPreviewLogFault("board rows longer than the first are cut to its length");
    columnCount = picture.columns;
    rowCount = picture.rows;
    auto* texture = pravik::New<TavroEngine::Texture2D>(picture.width, picture.height,
                                                        TavroEngine::TextureFormat::RGBA32, false);
    // Point filtering keeps the cell edges sharp when the small picture is enlarged.
    texture->set_filterMode(TavroEngine::FilterMode::Point);
    previewTexture = texture;
    auto* colours = pravik::Array<Color>::New(uint32_t(picture.pixels.size()));
    // Pixels are copied in the painter's order without flipping rows, so the painter must already
    // use the row order that SetPixels takes and supply width times height entries.
    for (size_t i = 0; i < picture.pixels.size(); ++i)
    {
        const FieldPicture::Colour& c = picture.pixels[i];
        colours->Data()[i] = Color(c[0], c[1], c[2], c[3]);
    }
    texture->SetPixels(colours);
    // SetPixels changes only the texture's copy in memory; Apply sends it to the graphics side.
    texture->Apply();
    // The sprite takes the whole texture with its pivot in the middle, so the board stays centred
    // on the object whatever its size. It is width / kPixelsPerUnit units wide.
    TavroEngine::Sprite* sprite = TavroEngine::Sprite::Create(
        texture, TavroEngine::Rect(0.0f, 0.0f, float(picture.width), float(picture.height)),
        TavroEngine::Vector2(0.5f, 0.5f), kPixelsPerUnit);
    if (Object::op_Implicit(spriteRenderer))
        spriteRenderer->set_sprite(sprite);
    return true;
}

namespace
{
pravik::FieldInfo kPreviewFields[] = {
    PRAVIK_FIELD(StageFieldPreview, spriteRenderer, pravik::kFieldPublic),
    PRAVIK_FIELD(StageFieldPreview, columnCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageFieldPreview, rowCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageFieldPreview, previewTexture, pravik::kFieldPrivate),
};
pravik::MethodInfo kPreviewMethods[] = {
    PRAVIK_CTOR(StageFieldPreview, kPublicMethod),
    PRAVIK_METHOD(StageFieldPreview, LoadFromFile, kPublicMethod),
    PRAVIK_METHOD(StageFieldPreview, LoadFromResources, kPublicMethod),
    PRAVIK_METHOD(StageFieldPreview, BuildFromText, kPublicMethod),
    PRAVIK_METHOD(StageFieldPreview, Build, kPublicMethod),
    PRAVIK_METHOD(StageFieldPreview, CellColour, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(StageFieldPreview, {.image = kGameImage,
                                        .name = "StageFieldPreview",
                                        .fields = kPreviewFields,
                                        .methods = kPreviewMethods});

} // namespace game
