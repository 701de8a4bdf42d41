#pragma once
// TutorialTextBox: the explanatory text of a tutorial step, a text on a
// background panel as tall as the text plus a margin. One per step.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class px2dSlicedSprite;
class px2dTextMesh;

class TutorialTextBox final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TutorialTextBox, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kPrefabPath = "tutorial/textbox";
    static constexpr float kMargin = 0.24f;        // world units above the text's height
    static constexpr float kDefaultWidth = 540.0f; // layout units

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // A clone of the text-box prefab under the parent at local (x, y) in
    // world units, `width` layout units wide.
    static TutorialTextBox* Create(System::String* text, TavroEngine::Transform* parent, float x, float y,
                                   float width);
    // At x = 0, 540 wide.
    static TutorialTextBox* Create(System::String* text, TavroEngine::Transform* parent, float y);

    px2dSlicedSprite* background;
    px2dTextMesh* label;
};

} // namespace game
