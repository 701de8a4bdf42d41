#pragma once
// TextEcho: shows in its text mesh the text of the text input whose change
// event it is wired to in the scene.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class px2dTextMesh;
class px2dUITextInput;

class TextEcho : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TextEcho, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // The handler of the input's text-changed event.
    void OnTextChanged(px2dUITextInput* input);

    px2dTextMesh* textMesh;
};

} // namespace game
