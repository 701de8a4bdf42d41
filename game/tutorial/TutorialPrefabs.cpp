/*
 * Builds the object trees that the tutorial clones at run time and wires each behaviour's fields
 * to the parts made for it. MakeChild and AddSprite supply the pieces; the frame and pointer trees
 * are handed to MakeSpotlight, which stores them on its component for later cloning. Depths are
 * part of the result: a smaller z is nearer to the viewer and decides what covers what and which
 * collider a tap meets first.
 */
#include "game/tutorial/TutorialPrefabs.h"

#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/tutorial/TutorialSpotlight.h"
#include "game/tutorial/TutorialTextBox.h"
#include "game/tutorial/TutorialWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Sprite.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::GameObject;
using TavroEngine::Vector3;

// A null parent leaves the object at the top of the scene, which is how the root of each tree is
// made.
GameObject* MakeChild(GameObject* parent, const char* name)
{
    auto* child = pravik::New<GameObject>(String::New(name));
    if (parent != nullptr)
        child->get_transform()->set_parent(parent->get_transform());
    return child;
}

// T picks the sprite class (sliced, tiled or plain). The last argument, 0, selects the first
// sprite of the collection.
template <typename T> T* AddSprite(GameObject* holder, px2dSpriteCollectionData* sprites)
{
    return px2dBaseSprite::AttachSprite<T>(holder, pravik::NotNull(sprites), 0);
}
} // namespace

GameObject* TutorialPrefabs::MakeFrame(px2dSpriteCollectionData* sprites)
{
    GameObject* root = MakeChild(nullptr, "TutorialFrame");
    AddSprite<px2dSlicedSprite>(root, sprites);
    // Together with the pointer's -0.05 and the overlay at 0, this draws the frame over the
    // pointer and the pointer over the shade.
    root->get_transform()->set_localPosition(Vector3(0, 0, -0.1f));
    return root;
}

GameObject* TutorialPrefabs::MakePointer(px2dSpriteCollectionData* sprites)
{
    GameObject* root = MakeChild(nullptr, "TutorialPointer");
    AddSprite<px2dTiledSprite>(root, sprites);
    root->get_transform()->set_localPosition(Vector3(0, 0, -0.05f));
    return root;
}

GameObject* TutorialPrefabs::MakeSpotlight(GameObject* framePrefab, GameObject* pointerPrefab)
{
    GameObject* root = MakeChild(nullptr, "TutorialSpotlight");
    // The root needs the layer as well as its children, because TutorialSpotlight adds the
    // blocking colliders to the root itself.
    root->set_layer(kOverlayLayer);
    auto* spotlight = root->AddComponent<TutorialSpotlight>();
    GameObject* overlay = MakeChild(root, "Overlay");
    overlay->set_layer(kOverlayLayer);
    spotlight->overlayRenderer = overlay->AddComponent<TavroEngine::SpriteRenderer>();
    // Both prefabs are only stored here; TutorialSpotlight clones them once the holes and the
    // pointer's ends are known.
    spotlight->framePrefab = framePrefab;
    spotlight->pointerPrefab = pointerPrefab;
    // In front of the blockers, so that its tap is its own.
    GameObject* skip = MakeChild(root, TutorialSpotlight::kSkipMarker);
    // The marker in this object's name is what TutorialSpotlight::Update searches for in the
    // object a tap hits, so that pressing skip does not also complete a step.
    skip->set_layer(kOverlayLayer);
    skip->get_transform()->set_localPosition(Vector3(2.2f, 1.2f, -1.0f));
    // Around its centre at (2.2, 1.2) the box spans 2.05 to 2.35 in x and 1.1 to 1.3 in y, within
    // the design screen's upper right corner at (2.4, 1.35).
    skip->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(0.3f, 0.2f, 0.2f));
    auto* button = skip->AddComponent<px2dUIItem>();
    button->SetMessageTarget(root);
    // The click reaches the spotlight on the root by this text, so renaming
    // TutorialSpotlight::OnSkipButton means changing it here too; the compiler would not notice.
    button->clickMessage = String::New("OnSkipButton");
    return root;
}

GameObject* TutorialPrefabs::MakeTextBox(px2dSpriteCollectionData* sprites)
{
    GameObject* root = MakeChild(nullptr, "TutorialTextBox");
    root->get_transform()->set_localPosition(Vector3(0, 0, -2.0f));
    auto* box = root->AddComponent<TutorialTextBox>();
    box->background = AddSprite<px2dSlicedSprite>(MakeChild(root, "Background"), sprites);
    GameObject* label = MakeChild(root, "Label");
    // Slightly nearer than the background at 0, so that the panel does not cover the text.
    label->get_transform()->set_localPosition(Vector3(0, 0, -0.01f));
    // The text draws through a mesh of its own.
    label->AddComponent<TavroEngine::MeshFilter>();
    label->AddComponent<TavroEngine::MeshRenderer>();
    box->label = label->AddComponent<px2dTextMesh>();
    return root;
}

GameObject* TutorialPrefabs::MakeWindow(pravik::Array<GameObject*>* pages, px2dSpriteCollectionData* sprites)
{
    GameObject* root = MakeChild(nullptr, "TutorialWindow");
    auto* window = root->AddComponent<TutorialWindow>();
    window->animation = UIPanelAnimation::Slide;
    // The array is stored as given, and its order is the order of the pages.
    window->pages = pages;
    GameObject* dimmer = MakeChild(root, "Dimmer");
    // Behind the window's own content, which sits around z 0.
    dimmer->get_transform()->set_localPosition(Vector3(0, 0, 1.0f));
    window->dimmer = AddSprite<px2dSprite>(dimmer, sprites);
    dimmer->AddComponent<px2dUIItem>();
    // Stored hidden: a window opens by its show.
    root->SetActive(false);
    return root;
}

namespace
{
// Lists the five builders; the two helpers above are local to this file.
pravik::MethodInfo kPrefabsMethods[] = {
    PRAVIK_METHOD(TutorialPrefabs, MakeFrame, kStaticMethod),
    PRAVIK_METHOD(TutorialPrefabs, MakePointer, kStaticMethod),
    PRAVIK_METHOD(TutorialPrefabs, MakeSpotlight, kStaticMethod),
    PRAVIK_METHOD(TutorialPrefabs, MakeTextBox, kStaticMethod),
    PRAVIK_METHOD(TutorialPrefabs, MakeWindow, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TutorialPrefabs,
                    {.image = kGameImage,
                     .name = "TutorialPrefabs",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .methods = kPrefabsMethods});

} // namespace game
