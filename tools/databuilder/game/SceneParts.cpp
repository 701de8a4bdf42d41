/*
 * Makes the parts that screens are put together from, each builder resting on simpler ones: Part
 * makes and places a child, Picture and Panel draw on it, Button adds a tap box, and TextButton,
 * Toggle and Slider combine these. Sizes come in as layout points and are turned into units of
 * 0.01 where the engine's objects need them. A sprite name that an atlas lacks does not stop the
 * build: it is noted in m_Missing, the one piece of state that changes, which the caller can read
 * through Missing().
 */
#include "tools/databuilder/game/SceneParts.h"

#include "game/text/LocalizedTextMesh.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/toolkit2d/ui/px2dUIScrollbar.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"

using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
// A slider's thumb, in points; its track is a strip this high.
constexpr float kThumbSize = 12.0f;
constexpr float kTrackHeight = 4.0f;
// The interface atlas's black square, in points.
constexpr float kBlackSize = 8.0f;
} // namespace

Vector3 LayoutPoint(float x, float y, float z)
{
    // Takes off half the layout, 0.005 being half of 0.01. On a 480 x 270 layout (0, 0) gives
    // (-2.4, -1.35) and (240, 135) gives the origin.
    return Vector3(x * 0.01f - kLayoutWidth * 0.005f, y * 0.01f - kLayoutHeight * 0.005f, z);
}

SceneParts::Go* SceneParts::Part(Go* parent, const char* name, Vector3 at)
{
    Go* part = game::WindowPrefabs::MakeChild(parent, name);
    part->get_transform()->set_localPosition(at);
    return part;
}

void SceneParts::NoteMissing(Sprites* sprites, const char* name)
{
    // Keeps the first missing name and ignores later ones. Picture carries on with the atlas's
    // sprite 0, so the caller must look at Missing() to learn of the failure.
    if (m_Missing.empty())
        m_Missing = std::string("no sprite \"") + name + "\" in the \"" + sprites->collectionName->ToUtf8() +
                    "\" atlas";
}

game::px2dSlicedSprite* SceneParts::Panel(Go* holder, const char* name, float width, float height)
{
    auto* panel = Picture<game::px2dSlicedSprite>(holder, m_Ui, name);
    // Insets are fractions of the source sprite: its 6-pixel border of 24.
    panel->SetInsets(0.25f, 0.25f, 0.25f, 0.25f);
    panel->SetDimensions(Vector2(width, height));
    return panel;
}

game::px2dTextMesh* SceneParts::Label(Go* parent, const char* name, Vector3 at, const char* text)
{
    Go* holder = Part(parent, name, at);
    // The holder gets its renderers before the mesh component is added, the same order as in
    // Caption and Picture.
    GiveRenderers(holder);
    auto* label = holder->AddComponent<game::px2dTextMesh>();
    label->SetText(String::New(text));
    return label;
}

game::px2dTextMesh* SceneParts::Number(Go* parent, const char* name, Vector3 at, const char* text)
{
    game::px2dTextMesh* label = Label(parent, name, at, text);
    label->SetCharacterLimit(kNumberCharacterLimit);
    return label;
}

game::px2dTextMesh* SceneParts::Caption(Go* parent, const char* name, Vector3 at, const char* key,
                                        int32_t anchor)
{
    Go* holder = Part(parent, name, at);
    GiveRenderers(holder);
    // Held as a plain text mesh, so callers treat a caption like a label; the text it is given is
    // the key, not the words to show.
    game::px2dTextMesh* caption = holder->AddComponent<game::LocalizedTextMesh>();
    caption->SetText(String::New(key));
    caption->SetAnchor(anchor);
    return caption;
}

SceneParts::Go* SceneParts::Button(Go* parent, const char* name, Vector3 at, float width, float height,
                                   Go* target, const char* message)
{
    Go* button = game::WindowPrefabs::MakeButton(parent, name, target, message);
    button->get_transform()->set_localPosition(at);
    auto* box = button->AddComponent<TavroEngine::BoxCollider>();
    // The box is centred on the button's point: 96 x 16 points become 0.96 x 0.16 units. The depth
    // of 0.1 is already in units.
    box->set_size(Vector3(width * 0.01f, height * 0.01f, 0.1f));
    return button;
}

SceneParts::Go* SceneParts::TextButton(Go* parent, const char* name, Vector3 at, float width, float height,
                                       Go* target, const char* message, const char* captionKey)
{
    Go* button = Button(parent, name, at, width, height, target, message);
    Panel(button, "button", width, height);
    Caption(button, "Label", Vector3(0, 0, -0.01f), captionKey);
    return button;
}

game::px2dUIToggleButton* SceneParts::Toggle(Go* parent, const char* name, Vector3 at, float width,
                                             float height, Go* target, const char* message,
                                             const char* offKey, const char* onKey)
{
    Go* root = Button(parent, name, at, width, height, target, "");
    auto* item = root->GetComponent<game::px2dUIItem>();
    // The item itself sends no message on a click; the one to send, if any, goes into the toggle's
    // toggleMessage below.
    item->clickMessage = String::Empty();
    auto face = [&](const char* part, const char* sprite, const char* key)
    {
        Go* made = Part(root, part);
        Panel(made, sprite, width, height);
        Caption(made, "Label", Vector3(0, 0, -0.01f), key);
        return made;
    };
    auto* toggle = root->AddComponent<game::px2dUIToggleButton>();
    toggle->SetItem(item);
    toggle->offStateObject = face("Off", "button_down", offKey);
    toggle->onStateObject = face("On", "button", onKey);
    // The toggle is built showing its on face. The off face is switched off so that the two do not
    // overlap.
    toggle->offStateObject->SetActive(false);
    if (message != nullptr && message[0] != '\0')
        toggle->toggleMessage = String::New(message);
    return toggle;
}

game::px2dUIScrollbar* SceneParts::Slider(Go* parent, const char* name, Vector3 at, float width)
{
    Go* root = Part(parent, name, at);
    auto* slider = root->AddComponent<game::px2dUIScrollbar>();
    slider->axis = game::px2dUIScrollAxis::AlongX;
    slider->wheelEnabled = false;
    // In units: a width of 120 gives a bar of 1.2 and a thumb of 0.12.
    slider->barLength = width * 0.01f;
    slider->thumbLength = kThumbSize * 0.01f;
    // The track's box is the thumb's height, so a press beside the strip
    // still lands on it.
    Go* track = Button(root, "Track", Vector3(width * 0.005f, 0, 0), width, kThumbSize, nullptr, "");
    track->GetComponent<game::px2dUIItem>()->clickMessage = String::Empty();
    // The strip is the panel's dark border colour, stretched.
    Go* strip = Part(track, "Strip", Vector3(0, 0, 0.005f));
    Picture<game::px2dSprite>(strip, m_Ui, "black");
    // Scales the 8-point square to the strip: for a width of 120 that is 15 by 0.5, or 120 x 4
    // points.
    strip->get_transform()->set_localScale(Vector3(width / kBlackSize, kTrackHeight / kBlackSize, 1));
    slider->trackItem = track->GetComponent<game::px2dUIItem>();
    // The thumb's point is its left edge, as the slider moves it.
    Go* thumb = Part(root, "Thumb", Vector3(0, 0, -0.02f));
    // The knob is set half its size to the right of the thumb's point. The slider gets the knob's
    // item for presses but the thumb's transform for moving, so the offset is kept wherever the
    // thumb goes.
    Go* knob = Button(thumb, "Knob", Vector3(kThumbSize * 0.005f, 0, 0), kThumbSize, kThumbSize, nullptr, "");
    knob->GetComponent<game::px2dUIItem>()->clickMessage = String::Empty();
    Panel(knob, "button", kThumbSize, kThumbSize);
    slider->thumbItem = knob->GetComponent<game::px2dUIItem>();
    slider->thumbTransform = thumb->get_transform();
    return slider;
}
