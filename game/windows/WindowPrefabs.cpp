/*
 * Builds the object trees of the pop-ups, the level-up window and the scene changes in code. Each
 * builder starts from a parentless root, gives it the behaviour that drives the tree, and stores
 * the parts it makes in that behaviour's fields. Small helpers add the sprites, children and
 * buttons, so the builders mostly state names and wiring. No state is kept between calls: each
 * call yields a fresh tree, which the caller reaches through the returned root.
 */
#include "game/windows/WindowPrefabs.h"

#include "game/plugins/GameMetadata.h"
#include "game/screens/SceneFader.h"
#include "game/screens/SceneTransition.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/windows/LevelUpWindow.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// The body can stay out of the header because the kinds used elsewhere are instantiated below.
// NotNull checks the collection before the sprite is attached, and the last argument picks sprite
// 0.
template <typename T> T* WindowPrefabs::AddSprite(GameObject* holder, px2dSpriteCollectionData* sprites)
{
    return px2dBaseSprite::AttachSprite<T>(holder, pravik::NotNull(sprites), 0);
}
// The kinds other libraries add (the data builder's prefabs): optimised, the
// uses here are inlined and would leave them no definition of their own.
template px2dSprite* WindowPrefabs::AddSprite<px2dSprite>(GameObject*, px2dSpriteCollectionData*);
template px2dSlicedSprite* WindowPrefabs::AddSprite<px2dSlicedSprite>(GameObject*, px2dSpriteCollectionData*);
// A further sprite kind used from another library needs a line like this one, or that library will
// not link.
template px2dTiledSprite* WindowPrefabs::AddSprite<px2dTiledSprite>(GameObject*, px2dSpriteCollectionData*);

// With a null parent the new object stays a root, which is how the tree builders begin.
GameObject* WindowPrefabs::MakeChild(GameObject* parent, const char* name)
{
    auto* child = pravik::New<GameObject>(String::New(name));
    if (parent != nullptr)
        child->get_transform()->set_parent(parent->get_transform());
    return child;
}

// The click is wired by name: the message is a plain string, so renaming a handler still compiles
// but leaves the button calling the old name. The target is separate from the parent because the
// handler need not sit on the object the button hangs under.
GameObject* WindowPrefabs::MakeButton(GameObject* parent, const char* name, GameObject* target,
                                      const char* message)
{
    GameObject* button = MakeChild(parent, name);
    auto* item = button->AddComponent<px2dUIItem>();
    item->SetMessageTarget(target);
    item->clickMessage = String::New(message);
    return button;
}

// Both forms share the root, the behaviour, the message and the full set of buttons. Only the icon
// form fills captionText and iconSprite, and only the plain form gets a background, so code
// reading those two fields must know which form it holds.
GameObject* WindowPrefabs::MakePopup(bool icon, px2dSpriteCollectionData* sprites)
{
    GameObject* root = MakeChild(nullptr, icon ? "PopupIcon" : "Popup");
    if (!icon)
        AddSprite<px2dSlicedSprite>(root, sprites)
            ->SetDimensions(Vector2(float(PopupSpawner::kMinWidth), float(PopupSpawner::kLaidOutHeight)));
    auto* popup = root->AddComponent<PopupSpawner>();
    // Announcements highlight their names with the text's colour codes.
    popup->messageText = MakeChild(root, "Message")->AddComponent<px2dTextMesh>();
    popup->messageText->SetInlineCodes(true);
    if (icon)
    {
        popup->captionText = MakeChild(root, "Caption")->AddComponent<px2dTextMesh>();
        popup->captionText->SetInlineCodes(true);
        popup->iconSprite = AddSprite<px2dSprite>(MakeChild(root, "Icon"), sprites);
    }
    // The row index ties name, handler and array slot together: row 1 is Button2, sends
    // OnSecondButton and fills buttons[1] and buttonLabels[1]. Raising kButtonCount without adding
    // rows would leave null names here.
    static const char* const kButtons[PopupSpawner::kButtonCount][2] = {
        {"Button1", "OnFirstButton"}, {"Button2", "OnSecondButton"}, {"Button3", "OnThirdButton"}};
    // Both forms fill every slot. The icon form switches slots 1 and 2 off instead of leaving them
    // out, so neither array keeps a null entry.
    popup->buttons = pravik::Array<GameObject*>::New(PopupSpawner::kButtonCount);
    popup->buttonLabels = pravik::Array<px2dTextMesh*>::New(PopupSpawner::kButtonCount);
    for (int32_t i = 0; i < PopupSpawner::kButtonCount; ++i)
    {
        GameObject* button = MakeButton(root, kButtons[i][0], root, kButtons[i][1]);
        // A notice's one button stands in the middle, a choice's two either
        // side of it.
        const float x = i == 0 ? 0.0f : (i == 1 ? -kPopupButtonStep : kPopupButtonStep);
        // With kPopupButtonStep at 0.55, slots 0, 1 and 2 stand at x = 0, -0.55 and 0.55 from the
        // root's own origin.
        button->get_transform()->set_localPosition(Vector3(x, -0.35f, -0.01f));
        (*popup->buttons)[i] = button;
        (*popup->buttonLabels)[i] = MakeChild(button, "Label")->AddComponent<px2dTextMesh>();
        // The icon pop-up has the one button.
        if (icon && i > 0)
            button->SetActive(false);
    }
    return root;
}

// Returned active and without a parent; MakeSceneTransition does the attaching and switching off
// for the copy it owns.
GameObject* WindowPrefabs::MakeDoorHook(px2dSpriteCollectionData* sprites)
{
    GameObject* root = MakeChild(nullptr, "DoorHook");
    auto* hook = root->AddComponent<DoorHook>();
    hook->hookHead = MakeChild(root, "Head")->get_transform();
    hook->rope = AddSprite<px2dTiledSprite>(MakeChild(root, "Rope"), sprites);
    return root;
}

// Each door has 2.4 units to travel: the left from -1.2 shut to -3.6 open, the right from 1.2 to
// 3.6. These positions are only stored in the behaviour; the doors' own transforms are not placed
// here.
GameObject* WindowPrefabs::MakeSceneTransition(px2dSpriteCollectionData* sprites)
{
    GameObject* root = MakeChild(nullptr, "SceneTransition");
    GameObject* left = MakeChild(root, "LeftDoor");
    AddSprite<px2dSprite>(left, sprites);
    GameObject* right = MakeChild(root, "RightDoor");
    AddSprite<px2dSprite>(right, sprites);
    auto* curtain = root->AddComponent<SceneTransition>();
    curtain->leftDoor = left->get_transform();
    curtain->rightDoor = right->get_transform();
    curtain->leftClosedPosition = Vector2(-1.2f, 0.0f);
    curtain->rightClosedPosition = Vector2(1.2f, 0.0f);
    curtain->leftOpenPosition = Vector2(-3.6f, 0.0f);
    curtain->rightOpenPosition = Vector2(3.6f, 0.0f);
    GameObject* hook = MakeDoorHook(sprites);
    hook->get_transform()->set_parent(root->get_transform());
    // The hook hangs inside the curtain's tree, so left active it would show as a part of the
    // curtain itself.
    hook->SetActive(false);
    curtain->hookPrefab = hook;
    return root;
}

// The sprite sits on a child, so the root carries the behaviour alone. Neither colour nor size is
// set here.
GameObject* WindowPrefabs::MakeSceneFader(px2dSpriteCollectionData* sprites)
{
    GameObject* root = MakeChild(nullptr, "SceneFader");
    auto* fader = root->AddComponent<SceneFader>();
    fader->fadeSprite = AddSprite<px2dSprite>(MakeChild(root, "Black"), sprites);
    return root;
}

GameObject* WindowPrefabs::MakeLevelUpRow(px2dSpriteCollectionData* sprites)
{
    GameObject* root = MakeChild(nullptr, "LevelUpRow");
    auto* row = root->AddComponent<LevelUpRow>();
    row->icon = AddSprite<px2dSprite>(MakeChild(root, "Icon"), sprites);
    row->titleText = MakeChild(root, "Title")->AddComponent<px2dTextMesh>();
    row->detailText = MakeChild(root, "Detail")->AddComponent<px2dTextMesh>();
    return root;
}

GameObject* WindowPrefabs::MakeLevelUpWindow(px2dSpriteCollectionData* sprites)
{
    GameObject* root = MakeChild(nullptr, "LevelUpWindow");
    // Switched off before the behaviour and parts are added, so the window is never active while
    // half wired.
    root->SetActive(false);
    auto* window = root->AddComponent<LevelUpWindow>();
    GameObject* body = MakeChild(root, "Body");
    window->body = body;
    window->background = AddSprite<px2dSlicedSprite>(MakeChild(body, "Background"), sprites);
    window->background->SetDimensions(Vector2(360.0f, 86.0f));
    window->rowParent = MakeChild(body, "Rows")->get_transform();
    window->firstRowPosition = Vector3(0.0f, 0.5f, -0.01f);
    window->footer = MakeChild(body, "Footer")->get_transform();
    // The button hangs under the footer and so moves with it, but its message goes to the root,
    // where LevelUpWindow sits.
    MakeButton(window->footer->get_gameObject(), "Close", root, "Hide");
    // The row prefab stands apart (a prefab of its own), so its clones come
    // up active; the window waits inactive until it is shown.
    window->rowPrefab = MakeLevelUpRow(sprites);
    return root;
}

namespace
{
// Registers the tree builders by name with the runtime; the sprite, child and button helpers are
// left out and can be called from C++ only.
pravik::MethodInfo kPrefabMethods[] = {
    PRAVIK_METHOD(WindowPrefabs, MakeLevelUpWindow, kStaticMethod),
    PRAVIK_METHOD(WindowPrefabs, MakeLevelUpRow, kStaticMethod),
    PRAVIK_METHOD(WindowPrefabs, MakePopup, kStaticMethod),
    PRAVIK_METHOD(WindowPrefabs, MakeSceneTransition, kStaticMethod),
    PRAVIK_METHOD(WindowPrefabs, MakeDoorHook, kStaticMethod),
    PRAVIK_METHOD(WindowPrefabs, MakeSceneFader, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(WindowPrefabs, {.image = kGameImage, .name = "WindowPrefabs", .methods = kPrefabMethods});

} // namespace game
