/*
 * Makes one GUI skin in memory, replaces three of its standard styles, gives it one custom style
 * and writes it to the path, returning false with the reason if the skin object or the write
 * fails.
 */
#include "tools/databuilder/game/SkinAsset.h"

#include "managed/engine/imgui/GUISkin.h"
#include "managed/engine/math/RectOffset.h"
#include "tools/databuilder/game/GamePrefabs.h"
#include "tools/databuilder/game/LiveFile.h"

namespace
{
using System::String;
using TavroEngine::Color;
using TavroEngine::GUIStyle;

// The padding goes to the left and right sides only, and half of it, by integer division, becomes
// the top margin: the title's 8 gives 4, the button's 6 gives 3.
GUIStyle* NamedStyle(const char* name, int32_t fontSize, Color text, int32_t padding)
{
    auto* style = pravik::New<GUIStyle>();
    style->set_name(String::New(name));
    style->set_fontSize(fontSize);
    style->get_normal()->set_textColor(text);
    style->get_padding()->set_left(padding);
    style->get_padding()->set_right(padding);
    style->get_margin()->set_top(padding / 2);
    return style;
}
} // namespace

bool WriteSkinAsset(const std::string& path, std::string& error)
{
    // Declared before the file, so it outlives it: locals are destroyed in reverse order.
    GameBuildManagers managers;
    LiveFile file({});
    ::PravikBehaviour& asset = file.AddAssetOfClass(pravik::ClassOf<TavroEngine::GUISkin>(), kSkinAssetName);
    auto* skin = reinterpret_cast<TavroEngine::GUISkin*>(asset.GetInstance());
    if (skin == nullptr)
    {
        error = "the skin's managed object was not made";
        return false;
    }
    skin->box = NamedStyle("box", 12, Color(0.9f, 0.9f, 0.9f, 1.0f), 4);
    skin->button = NamedStyle("button", 14, Color(1.0f, 1.0f, 1.0f, 1.0f), 6);
    skin->label = NamedStyle("label", 12, Color(0.8f, 0.8f, 0.2f, 1.0f), 2);
    skin->set_customStyles(pravik::Array<GUIStyle*>::New({NamedStyle("title", 20, Color(1, 0.5f, 0, 1), 8)}));
    skin->settings->cursorFlashSpeed = 0.5f;
    return file.Write(path, error);
}
