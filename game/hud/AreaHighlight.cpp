/*
 * Marks a square of board cells around a tile and tests points against it. Show sets up the frame,
 * neighbour markers, window material and label once; from then on Update runs UpdateWindow each
 * frame while the object is active, so the shader window follows the camera and zoom. Contains and
 * UpdatePointer measure from the frame's position and the size that Show stored, while the window
 * follows target. The object's own active flag is the shown state, and Hide clears it.
 */
#include "game/hud/AreaHighlight.h"
#include "game/plugins/Live.h"

#include <cmath>

#include "game/board/FieldCamera.h"
#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/traps/Trap.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// The markers are children of frame named "Marker1" to "Marker8", so index 0 holds "Marker1".
// Without a live frame the entries stay null, and the loops in Show skip them.
void AreaHighlight::Awake()
{
    frameSprite = GetComponent<px2dSlicedSprite>();
    markers = pravik::Array<TavroEngine::Transform*>::New(kMarkers);
    for (int32_t i = 0; i < kMarkers; ++i)
    {
        String* name = String::Format(kMarkerNameFormat, pravik::Box(i + 1));
        markers->Data()[i] = Live(frame) ? frame->FindChildByName(name) : nullptr;
    }
}

void AreaHighlight::Update()
{
    if (IsShown())
        UpdateWindow();
}

float AreaHighlight::Zoom()
{
    // The flow manager's camera rig keeps the stage's zoom; a rig not yet
    // set up on a board (zoom 0) and a scene without one do not scale.
    GameFlowManager* flow = GameFlowManager::Instance;
    FieldCamera* rig = Live(flow) && Live(flow->cameraRig) ? flow->cameraRig : nullptr;
    return rig != nullptr && rig->get_Zoom() > 0.0f ? rig->get_Zoom() : 1.0f;
}

// The window covers three tiles each way plus a margin, whatever side Show was given. At zoom 2
// the width written is 2 * (3 * tileWidth + 0.03). Without a material nothing is written.
void AreaHighlight::SetWindowSize(float zoom)
{
    GameGlobals::EnsureConstructed();
    if (!Live(windowMaterial))
        return;
    windowMaterial->SetFloat(String::New(kWindowWidth),
                             zoom * (GameGlobals::tileWidth * 3.0f + kWindowMargin));
    windowMaterial->SetFloat(String::New(kWindowHeight),
                             zoom * (GameGlobals::tileHeight * 3.0f + kWindowMargin));
}

void AreaHighlight::Show(Tile* centre, bool free, int32_t side)
{
    if (!Live(centre))
        return;
    // Taken before the active check, so a call on a shown highlight moves the window to the new
    // tile while frame, size and markers stay where they were.
    target = centre;
    if (get_gameObject()->get_activeSelf())
        return;
    get_gameObject()->SetActive(true);
    size = side;
    freePlacement = free;
    targetInfo = Live(centre->trap) ? centre->trap : nullptr;
    GameGlobals::EnsureConstructed();
    pravik::NotNull(frame)->set_localPosition(Vector3(centre->get_X(), centre->get_Y(), 0.0f));
    // Tile size times 100, plus 6 for the border and 0.5 so the cast rounds to nearest: side 3
    // with a tile width of 0.5 gives 156.5, cut to 156.
    pravik::NotNull(frameSprite)
        ->SetDimensions(Vector2(float(int32_t(float(side) * GameGlobals::tileWidth * 100.0f + 6.5f)),
                                float(int32_t(float(side) * GameGlobals::tileHeight * 100.0f + 6.5f))));
    // Markers left on by an earlier show go off first, since the loop below only switches on those
    // it places.
    for (int32_t i = 0; i < kMarkers; ++i)
        if (Live((*pravik::NotNull(markers))[i]))
            (*markers)[i]->get_gameObject()->SetActive(false);
    FieldManager* field = FieldManager::Instance;
    // k counts placed markers and i the neighbours, so occupied cells fill the markers from the
    // front: traps at offsets 2 and 5 use markers 0 and 1. k never exceeds i, which keeps the
    // index in range.
    int32_t k = 0;
    for (int32_t i = 0; i < kMarkers && Live(field); ++i)
    {
        const int32_t row = centre->row + kRowOffsets[i];
        const int32_t col = centre->col + kColumnOffsets[i];
        // A centre on the board's edge has neighbours outside the grid; they are dropped before
        // the tile lookup.
        if (!field->IsInsideGrid(row, col))
            continue;
        Tile* tile = field->GetTile(row, col);
        if (!Live(tile) || !Live(tile->trap) || !Live((*markers)[k]))
            continue;
        (*markers)[k]->get_gameObject()->SetActive(true);
        (*markers)[k]->set_position(Vector3(tile->get_X(), tile->get_Y(), (*markers)[k]->get_position().z));
        ++k;
    }
    pravik::NotNull(window)->SetActive(true);
    // Fetched before SetWindowSize, which writes to this material. The window's centre follows
    // from UpdateWindow.
    windowMaterial = pravik::NotNull(window->GetComponent<TavroEngine::Renderer>())->get_material();
    SetWindowSize(Zoom());
    pravik::NotNull(label)->SetActive(true);
}

void AreaHighlight::Hide()
{
    // Only the trap is dropped; target keeps its tile until the next Show.
    targetInfo = nullptr;
    get_gameObject()->SetActive(false);
    if (Live(window))
        window->SetActive(false);
    if (Live(label))
        label->SetActive(false);
}

bool AreaHighlight::IsShown()
{
    return get_gameObject()->get_activeSelf();
}

// Takes offsets from the centre, of either sign. The limit is half the side: with size 3 a point
// passes below 1.5 tile widths, and one exactly on the edge is outside.
bool AreaHighlight::InsideSquare(float dx, float dy)
{
    GameGlobals::EnsureConstructed();
    return std::fabs(dx) < float(size) * 0.5f * GameGlobals::tileWidth &&
           std::fabs(dy) < float(size) * 0.5f * GameGlobals::tileHeight;
}

bool AreaHighlight::Contains(float x, float y)
{
    // Show stored the tile's coordinates as the frame's local position, so that is what is read
    // back.
    const Vector3 centre = pravik::NotNull(frame)->get_localPosition();
    if (!InsideSquare(centre.x - x, centre.y - y))
        return false;
    if (freePlacement)
        return true;
    FieldManager* field = FieldManager::Instance;
    Tile* tile = Live(field) ? field->GetTileAtPosition(x, y) : nullptr;
    return Live(tile) && Live(tile->trap);
}

// Hides the pointer while the object is outside the square, else places it at the object's offset
// from the centre. With the centre at x 2 and the object at 2.5, dx is -0.5 and the pointer's
// local x is 0.5. Its z is kept.
void AreaHighlight::UpdatePointer(TavroEngine::Component* object)
{
    const Vector3 centre = pravik::NotNull(frame)->get_localPosition();
    const Vector3 at = pravik::NotNull(object)->get_transform()->get_position();
    const float dx = centre.x - at.x;
    const float dy = centre.y - at.y;
    if (!InsideSquare(dx, dy))
    {
        pravik::NotNull(pointer)->SetActive(false);
        return;
    }
    pravik::NotNull(pointer)->SetActive(true);
    TavroEngine::Transform* moved = pointer->get_transform();
    moved->set_localPosition(Vector3(-dx, -dy, moved->get_localPosition().z));
}

void AreaHighlight::UpdateWindow()
{
    if (!Live(target))
        return;
    TavroEngine::Camera* camera = TavroEngine::Camera::get_main();
    const Vector3 view = Live(camera) ? camera->get_transform()->get_localPosition() : Vector3(0, 0, 0);
    const float zoom = Zoom();
    // Position relative to the camera, scaled by zoom: a target at x 3 with the camera at 1 and
    // zoom 2 gives 4. Without a main camera the view counts as the origin.
    const Vector3 v(GameGlobals::Round2(zoom * (target->get_X() - view.x)),
                    GameGlobals::Round2(zoom * (target->get_Y() - view.y)), 0.0f);
    if (Live(windowMaterial))
    {
        windowMaterial->SetFloat(String::New(kWindowX), v.x);
        windowMaterial->SetFloat(String::New(kWindowY), v.y);
    }
    // Repeated on each call, so a zoom change resizes the window as well as moving it.
    SetWindowSize(zoom);
    // kLabelDrop is negative and scales with zoom: the label sits 0.44 below the window's centre
    // at zoom 1 and 0.88 at zoom 2.
    if (Live(label))
        label->get_transform()->set_position(Vector3(v.x, v.y + zoom * kLabelDrop, 0.0f));
}

namespace
{
pravik::FieldInfo kHighlightFields[] = {
    PRAVIK_FIELD(AreaHighlight, frame, pravik::kFieldPublic),
    PRAVIK_FIELD(AreaHighlight, frameSprite, pravik::kFieldPrivate),
    PRAVIK_FIELD(AreaHighlight, size, pravik::kFieldPrivate),
    PRAVIK_FIELD(AreaHighlight, targetInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(AreaHighlight, freePlacement, pravik::kFieldPrivate),
    PRAVIK_FIELD(AreaHighlight, target, pravik::kFieldPrivate),
    PRAVIK_FIELD(AreaHighlight, pointer, pravik::kFieldPublic),
    PRAVIK_FIELD(AreaHighlight, window, pravik::kFieldPublic),
    PRAVIK_FIELD(AreaHighlight, label, pravik::kFieldPublic),
    PRAVIK_FIELD(AreaHighlight, markers, pravik::kFieldPrivate),
    PRAVIK_FIELD(AreaHighlight, windowMaterial, pravik::kFieldPrivate),
};
// The private helpers Zoom, InsideSquare and SetWindowSize and the inline accessors are not
// listed.
pravik::MethodInfo kHighlightMethods[] = {
    PRAVIK_CTOR(AreaHighlight, kPublicMethod),
    PRAVIK_METHOD(AreaHighlight, Awake, kPrivateMethod),
    PRAVIK_METHOD(AreaHighlight, Update, kPrivateMethod),
    PRAVIK_METHOD(AreaHighlight, Show, kPublicMethod),
    PRAVIK_METHOD(AreaHighlight, Hide, kPublicMethod),
    PRAVIK_METHOD(AreaHighlight, IsShown, kPublicMethod),
    PRAVIK_METHOD(AreaHighlight, Contains, kPublicMethod),
    PRAVIK_METHOD(AreaHighlight, UpdatePointer, kPublicMethod),
    PRAVIK_METHOD(AreaHighlight, UpdateWindow, kPublicMethod),
    PRAVIK_METHOD(AreaHighlight, IsNull, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(AreaHighlight, {.image = kGameImage,
                                    .name = "AreaHighlight",
                                    .fields = kHighlightFields,
                                    .methods = kHighlightMethods});

} // namespace game
