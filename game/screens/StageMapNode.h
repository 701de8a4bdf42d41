#pragma once
// StageMapNode: one stage on the map's panel: a click picks its stage, and
// hovering asks the map for the stage's tooltip, handing back on the way
// out the ticket it was given on the way in.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class StageInfo;
class StageMapPanel;
class px2dUIHoverItem;

class StageMapNode final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(StageMapNode, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    void Setup(pravik::Object* first, pravik::Object* second);
    void OnClick();
    void OnHover(px2dUIHoverItem* item);

    StageMapPanel* panel;
    StageInfo* stage;
    pravik::Object* firstReference;  // kept for the scene's own use
    pravik::Object* secondReference; // kept for the scene's own use
    int32_t tooltipTicket;           // -1 while none is held
};

} // namespace game
