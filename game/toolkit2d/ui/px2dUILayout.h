#pragma once
// UI layouts. px2dUILayout gives an object a rectangle in its own space
// (localMin, localMax; the origin stays at its top-left corner) and members
// that follow it when it is reshaped: a member pinned to an edge moves or
// stretches with that edge. Members are sprites, masks and nested layouts
// (resized) or plain objects (moved). px2dUILayoutContainer is a layout whose
// members are layouts arranged by a subclass; px2dUILayoutContainerSizer
// arranges them in a row or a column with edge space and gaps, each taking a
// fixed, percentage or weighted share of the length.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/ui/px2dUIMask.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dUILayout;
using px2dUIReshapeHandler = System::ActionOf<TavroEngine::Vector3, TavroEngine::Vector3>;

class px2dUILayoutMember final : public pravik::Object
{
    PRAVIK_OBJECT(px2dUILayoutMember, pravik::Object)
public:
    void Ctor();
    static px2dUILayoutMember* FixedSizeMember();

    px2dBaseSprite* sprite;
    px2dUIMask* mask;
    px2dUILayout* layout;
    TavroEngine::GameObject* target;
    bool pinLeft;
    bool pinRight;
    bool pinTop;
    bool pinBottom;
    bool sizeIsFixed;
    float sharePercent; // <= 0: not used
    float shareWeight;
    TavroEngine::Vector3 priorWorldPosition; // working value of a reshape
};

class px2dUILayout : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUILayout, TavroEngine::PravikBehaviour)
public:
    // (0, -1, 0) to (1, 0, 0).
    void Ctor();

    int32_t MemberCount() { return members->get_Count(); }
    // Moves the corners by the deltas (in the layout's space) and the members
    // with them; `updateMembers` false only cancels the move members made with
    // their parent.
    virtual void Reshape(TavroEngine::Vector3 minDelta, TavroEngine::Vector3 maxDelta, bool updateMembers);
    virtual void ArrangeMembers() {}
    void SetWorldBounds(TavroEngine::Vector3 worldMin, TavroEngine::Vector3 worldMax);
    TavroEngine::Vector3 WorldMin();
    TavroEngine::Vector3 WorldMax();
    void Relayout() { Reshape(TavroEngine::Vector3(0, 0, 0), TavroEngine::Vector3(0, 0, 0), true); }
    // The rectangle becomes the box collider's (its exact class only), and
    // keeps it fitted from then on.
    void FitToCollider();

    void add_Reshaped(px2dUIReshapeHandler* handler) { pravik::EventAdd(Reshaped, handler); }
    void remove_Reshaped(px2dUIReshapeHandler* handler) { pravik::EventRemove(Reshaped, handler); }

    TavroEngine::Vector3 localMin;
    TavroEngine::Vector3 localMax;
    System::Collections::Generic::List<px2dUILayoutMember*>* members;
    bool fitColliderToBounds;
    px2dUIReshapeHandler* Reshaped;
};

class px2dUILayoutContainer : public px2dUILayout
{
    PRAVIK_OBJECT(px2dUILayoutContainer, px2dUILayout)
public:
    TavroEngine::Vector2 ContentSize() { return contentSize; }
    // The layout becomes a member (its object a child of the container).
    void AddMember(px2dUILayout* layout, px2dUILayoutMember* member);
    void InsertMember(px2dUILayout* layout, px2dUILayoutMember* member, int32_t index);
    // The first member of that layout leaves (its object to the scene root);
    // the container lays out again either way.
    void RemoveMember(px2dUILayout* layout);
    // Moves and resizes its own rectangle, then arranges the members; it
    // neither raises Reshaped nor moves members itself.
    void Reshape(TavroEngine::Vector3 minDelta, TavroEngine::Vector3 maxDelta, bool updateMembers) override;

    void add_ContentChanged(System::Action* handler) { pravik::EventAdd(ContentChanged, handler); }
    void remove_ContentChanged(System::Action* handler) { pravik::EventRemove(ContentChanged, handler); }

    TavroEngine::Vector2 contentSize;
    System::Action* ContentChanged;

private:
    void Adopt(px2dUILayout* layout, px2dUILayoutMember* member);
};

class px2dUILayoutContainerSizer final : public px2dUILayoutContainer
{
    PRAVIK_OBJECT(px2dUILayoutContainerSizer, px2dUILayoutContainer)
public:
    void Ctor();

    void ArrangeMembers() override;

    bool horizontalFlow; // false: top to bottom; true: left to right
    bool stretchAcross;
    TavroEngine::Vector2 edgeSpace;
    float gap;
};

} // namespace game
