/*
 * Passes clicks and hovers on one map stage to the screen, going through the panel that holds the
 * node. A click ends in StageSelectScreen::SelectStage. A hover keeps the ticket the map answers
 * with, and leaving sends that ticket back.
 */
#include "game/screens/StageMapNode.h"

#include "game/data/StageInfo.h"
#include "game/screens/StageMapPanel.h"
#include "game/screens/StageSelectScreen.h"
#include "game/toolkit2d/ui/px2dUIHoverItem.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using TavroEngine::Object;

void StageMapNode::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // No ticket is held until the pointer first comes over the node, so a leave that arrives first
    // hands back -1.
    tooltipTicket = -1;
}

void StageMapNode::Setup(pravik::Object* first, pravik::Object* second)
{
    firstReference = first;
    secondReference = second;
}

void StageMapNode::OnClick()
{
    // A node whose panel is unset or destroyed ignores the click; a null stage is passed on and
    // dropped by the map itself.
    if (Object::op_Implicit(panel))
        panel->SelectStage(stage);
}

void StageMapNode::OnHover(px2dUIHoverItem* item)
{
    // The map is reached through the panel, so a missing panel gives a null map and the next test
    // covers both cases.
    StageSelectScreen* map = Object::op_Implicit(panel) ? panel->stageMap : nullptr;
    if (!Object::op_Implicit(map) || !Object::op_Implicit(item))
        return;
    // The map's tooltip answer reads neither the stage nor the point; the
    // ticket is what comes back.
    if (item->get_IsOver())
        tooltipTicket = map->GetTooltipAnswer(nullptr, -1);
    else
        map->GetTooltipAnswer(nullptr, tooltipTicket);
}

namespace
{
pravik::FieldInfo kStageMapNodeFields[] = {
    PRAVIK_FIELD(StageMapNode, panel, pravik::kFieldPublic),
    PRAVIK_FIELD(StageMapNode, stage, pravik::kFieldPublic),
    PRAVIK_FIELD(StageMapNode, firstReference, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageMapNode, secondReference, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageMapNode, tooltipTicket, pravik::kFieldPrivate),
};
pravik::MethodInfo kStageMapNodeMethods[] = {
    PRAVIK_CTOR(StageMapNode, kPublicMethod),
    PRAVIK_METHOD(StageMapNode, Setup, kPublicMethod),
    PRAVIK_METHOD(StageMapNode, OnClick, kPublicMethod),
    PRAVIK_METHOD(StageMapNode, OnHover, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(StageMapNode, {.image = kGameImage,
                                   .name = "StageMapNode",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                   .fields = kStageMapNodeFields,
                                   .methods = kStageMapNodeMethods});

} // namespace game
