/*
 * Shades the screen except for some holes and keeps touches off everything but those holes. Create
 * clones the prefab and adds the holes; Start then paints them into a texture, collecting their
 * edges on the way, and BuildBlockers turns the grid between these edges into box colliders.
 * Update pulses the frames, lets a tap complete the steps that are only read, and opens the skip
 * dialog. Holes are kept in texture pixels, which are layout units moved by kMargin. The pixel
 * buffer and the record of its cleared spans are shared by all spotlights.
 */
#include "game/tutorial/TutorialSpotlight.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/tutorial/TutorialController.h"
#include "game/types/GameUtil.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/physics/RaycastHit.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr float kDegreesPerRadian = 57.29578f;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kTextureFormat = 5; // four 8-bit channels
// (0, 0, 0, 0.3) and (1, 1, 1, 0) in the texture's 8-bit channels.
constexpr Color32 kShade(0, 0, 0, 76);
constexpr Color32 kClear(255, 255, 255, 0);

// A hole's span along one axis in whole pixels, kept inside the texture.
std::pair<int32_t, int32_t> Span(float start, float length, int32_t size)
{
    // Examples for a size of 600: start 590 with length 30 gives 590 to 600, start -10 with length
    // 30 gives 0 to 20, and start 610 gives the empty span 600 to 600. A negative length also ends
    // up empty, never reversed.
    const int32_t from = std::clamp(int32_t(start), 0, size);
    const int32_t to = std::clamp(int32_t(start + length), 0, size);
    return {from, std::max(from, to)};
}

// Finds the edge exactly, because PaintOverlay and BuildBlockers both get their edges from Span
// with the same arguments.
int32_t IndexOf(System::Collections::Generic::List<int32_t>* edges, int32_t edge)
{
    return edges->IndexOf(edge);
}
} // namespace

// Outlives each spotlight. Between paints it is shade everywhere except in the spans noted in
// s_ClearedSpans.
pravik::Array<Color32>* TutorialSpotlight::s_Colours = nullptr;
// Groups of four: x0, x1, y0, y1. Null until the shared buffer has been painted whole for the
// first time.
System::Collections::Generic::List<int32_t>* TutorialSpotlight::s_ClearedSpans = nullptr;

void TutorialSpotlight::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Starts full, so the first Update with any time passed already sends out a pulse.
    pulseTimer = kPulseInterval;
    clickableHoles = true;
    holes = pravik::New<List<Rect>>();
    // The texture's borders are edges from the start, so without holes the grid is a single cell
    // and one blocker covers everything.
    edgesX = pravik::New<List<int32_t>>();
    edgesX->Add(0);
    edgesX->Add(kTextureWidth);
    edgesY = pravik::New<List<int32_t>>();
    edgesY->Add(0);
    edgesY->Add(kTextureHeight);
}

// Returns null when the prefab is missing, which callers must accept. The holes have to be in
// before Start runs, because painting and blockers are done there once.
TutorialSpotlight* TutorialSpotlight::Create(List<Rect>* holeList, TavroEngine::Transform* parent,
                                             bool clickable)
{
    // Data without the tutorial's prefabs plays on without the overlay.
    GameObject* prefab = GameUtil::LoadPrefab(kPrefabPath, "tutorial's spotlight");
    if (prefab == nullptr)
        return nullptr;
    GameObject* clone = Object::Instantiate<GameObject>(prefab);
    TavroEngine::Transform* placed = clone->get_transform();
    // Taken before the parent is set and put back after it, so that the prefab's position counts
    // relative to the parent.
    const Vector3 local = placed->get_localPosition();
    placed->set_parent(parent);
    placed->set_localPosition(local);
    TutorialSpotlight* made = pravik::NotNull(clone->GetComponent<TutorialSpotlight>());
    for (const Rect& hole : *pravik::NotNull(holeList))
        made->AddHole(hole);
    made->clickableHoles = clickable;
    return made;
}

// Sets the ends in layout units; Start draws the pointer from them, and MakePointer adds the
// margin that AddHole adds for holes.
TutorialSpotlight* TutorialSpotlight::CreateWithPointer(List<Rect>* holeList, TavroEngine::Transform* parent,
                                                        bool clickable, float fromX, float fromY, float toX,
                                                        float toY)
{
    TutorialSpotlight* made = Create(holeList, parent, clickable);
    if (made == nullptr)
        return nullptr;
    made->pointerFrom = Vector2(fromX, fromY);
    made->pointerTo = Vector2(toX, toY);
    return made;
}

// Converts from layout units to texture pixels, so code that reads holes must not add the margin
// again.
void TutorialSpotlight::AddHole(Rect hole)
{
    holes->Add(Rect(hole.x + kMargin, hole.y + kMargin, hole.width, hole.height));
}

// Maps texture pixels to the spotlight's local space at 100 pixels per unit, with the middle of
// the texture at the origin: (300, 195) gives (0, 0) and (0, 0) gives (-3, -1.95). The sprite made
// in Start has its pivot in the middle to match.
Vector3 TutorialSpotlight::LocalPoint(float u, float v, float z)
{
    return Vector3(u * 0.01f - 3.0f, v * 0.01f - 1.95f, z);
}

// Leaves duplicates out: a repeated edge would give a cell without width or height and so an empty
// collider.
void TutorialSpotlight::AddEdge(List<int32_t>* edges, int32_t edge)
{
    if (!edges->Contains(edge))
        edges->Add(edge);
}

void TutorialSpotlight::PaintOverlay(pravik::Array<Color32>* colours)
{
    // Written as whole 32-bit words: the C library's wide-character fill
    // stores a row of them in vector-wide stores, where a plain loop stores
    // one word at a time.
    static_assert(sizeof(Color32) == sizeof(uint32_t) && sizeof(wchar_t) == sizeof(uint32_t));
    // Copying the bytes gives each colour as the word it forms in memory, whatever the byte order
    // of the machine.
    uint32_t shade;
    uint32_t clear;
    std::memcpy(&shade, &kShade, sizeof shade);
    std::memcpy(&clear, &kClear, sizeof clear);
    auto* pixels = reinterpret_cast<uint32_t*>(colours->Data());
    // Both ranges exclude their end, and rows are kTextureWidth words apart. An empty span writes
    // nothing.
    auto fillSpan = [pixels](int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t word)
    {
        const auto character = static_cast<wchar_t>(word);
        for (int32_t y = y0; y < y1; ++y)
            std::wmemset(reinterpret_cast<wchar_t*>(pixels + y * kTextureWidth + x0), character,
                         size_t(x1 - x0));
    };
    // The kept buffer needs only its last holes darkened again; any other
    // array is painted whole.
    List<int32_t>* cleared = colours == s_Colours ? s_ClearedSpans : nullptr;
    if (cleared != nullptr)
    {
        // Darkens every noted span again, after which the buffer is plain shade and the list can
        // start afresh. Overlapping spans are merely written twice.
        for (int32_t k = 0; k + 3 < cleared->get_Count(); k += 4)
            fillSpan(cleared->get_Item(k), cleared->get_Item(k + 1), cleared->get_Item(k + 2),
                     cleared->get_Item(k + 3), shade);
        cleared->Clear();
    }
    else
    {
        // The span list is made only after this full fill, so its existence tells the next paint
        // that the rest of the buffer is already shade.
        std::wmemset(reinterpret_cast<wchar_t*>(pixels), static_cast<wchar_t>(shade), size_t(kPixelCount));
        if (colours == s_Colours)
            cleared = s_ClearedSpans = pravik::New<List<int32_t>>();
    }
    // A hole reaching past the texture is cut where the texture ends: no
    // pixel outside it is written and its edges stay on the texture.
    for (const Rect& hole : *holes)
    {
        const auto [x0, x1] = Span(hole.x, hole.width, kTextureWidth);
        const auto [y0, y1] = Span(hole.y, hole.height, kTextureHeight);
        // Noted before it is cleared, so that a span is never left out.
        if (cleared != nullptr && x0 < x1 && y0 < y1)
            for (int32_t bound : {x0, x1, y0, y1})
                cleared->Add(bound);
        fillSpan(x0, x1, y0, y1, clear);
        AddEdge(edgesX, x0);
        AddEdge(edgesX, x1);
        AddEdge(edgesY, y0);
        AddEdge(edgesY, y1);
    }
    // BuildBlockers treats neighbours in the lists as the sides of a cell, while holes add their
    // edges in any order: 0, 600, 100, 142 has to become 0, 100, 142, 600.
    edgesX->Sort([](int32_t a, int32_t b) { return a < b; });
    edgesY->Sort([](int32_t a, int32_t b) { return a < b; });
}

void TutorialSpotlight::Start()
{
    // One buffer for every overlay: each paint covers it whole.
    if (s_Colours == nullptr)
        s_Colours = pravik::Array<Color32>::New(kPixelCount);
    pravik::Array<Color32>* colours = s_Colours;
    PaintOverlay(colours);
    // Made with its pixels, so that they are not written over a zero-fill.
    overlayTexture = pravik::New<TavroEngine::Texture2D>(
        kTextureWidth, kTextureHeight, TavroEngine::TextureFormat(kTextureFormat), false, colours);
    // Point sampling keeps the holes' borders sharp, in line with the frames and blockers;
    // blending would mix the clear white into the shade along them.
    overlayTexture->set_filterMode(TavroEngine::FilterMode::Point);
    overlayTexture->Apply(false, false);
    // A plain quad over the whole texture: the overlay is new each step, and
    // an outline traced from its alpha would cost more than all the rest.
    overlaySprite = TavroEngine::Sprite::Create(
        overlayTexture, Rect(0.0f, 0.0f, float(kTextureWidth), float(kTextureHeight)), Vector2(0.5f, 0.5f),
        kPixelsPerUnit, 0, TavroEngine::SpriteMeshType::FullRect);
    if (Live(overlayRenderer))
        overlayRenderer->set_sprite(overlaySprite);
    // Out of the physics scene while the boxes go on, so that the object's
    // colliders join it together once.
    get_gameObject()->SetActive(false);
    // Needs the sorted edge lists, so it can only run after PaintOverlay.
    BuildBlockers();
    get_gameObject()->SetActive(true);
    for (const Rect& hole : *holes)
        MakeFrame(hole);
    // An end at (0, 0) stands for no pointer, which is how a spotlight made by Create alone goes
    // without one.
    if (pointerTo.get_sqrMagnitude() >= 1e-10f)
        MakePointer();
}

// Centre and size are in local units, not pixels. The boxes all sit on the spotlight's own object
// and disappear with it.
void TutorialSpotlight::AddBlocker(float centreX, float centreY, float width, float height)
{
    auto* box = get_gameObject()->AddComponent<TavroEngine::BoxCollider>();
    box->set_center(Vector3(centreX, centreY, 0.0f));
    box->set_size(Vector3(width, height, kBlockerDepth));
}

void TutorialSpotlight::BuildBlockers()
{
    // With the holes closed to touches, one box of 6 by 3.9 units over the whole texture is
    // enough.
    if (!clickableHoles)
    {
        AddBlocker(0.0f, 0.0f, kTextureWidth * 0.01f, kTextureHeight * 0.01f);
        return;
    }
    // Cuts the texture at every hole edge and blocks each cell outside the holes. Two holes at x
    // 100 to 142, one with y 150 to 192 and one with y 192 to 234, give x edges 0, 100, 142, 600
    // and y edges 0, 150, 192, 234, 390. That makes 3 columns and 4 rows, so 12 cells, of which 2
    // stay open and 10 get a box.
    const int32_t columns = edgesX->get_Count() - 1;
    const int32_t rows = edgesY->get_Count() - 1;
    auto* open = pravik::Array<bool>::New(columns * rows);
    for (const Rect& hole : *holes)
    {
        const auto [x0, x1] = Span(hole.x, hole.width, kTextureWidth);
        const auto [y0, y1] = Span(hole.y, hole.height, kTextureHeight);
        // A hole can cover several cells when another hole's edge runs through it, so all cells
        // between its two edges are opened. An empty span has equal indices and opens none.
        for (int32_t i = IndexOf(edgesX, x0); i < IndexOf(edgesX, x1); ++i)
            for (int32_t j = IndexOf(edgesY, y0); j < IndexOf(edgesY, y1); ++j)
                open->Data()[i + columns * j] = true;
    }
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i)
        {
            if (open->Data()[i + columns * j])
                continue;
            const float left = float(edgesX->get_Item(i));
            const float right = float(edgesX->get_Item(i + 1));
            const float bottom = float(edgesY->get_Item(j));
            const float top = float(edgesY->get_Item(j + 1));
            // The same mapping as LocalPoint, applied to the middle of the cell.
            AddBlocker((left + right) * 0.5f * 0.01f - 3.0f, (bottom + top) * 0.5f * 0.01f - 1.95f,
                       (right - left) * 0.01f, (top - bottom) * 0.01f);
        }
}

// Uses the hole as given, not cut to the texture as in painting. Start keeps one frame per hole
// standing, while Update passes further ones to Pulse.
px2dSlicedSprite* TutorialSpotlight::MakeFrame(Rect hole)
{
    GameObject* clone = Object::Instantiate<GameObject>(framePrefab);
    auto* frame = pravik::NotNull(clone->GetComponent<px2dSlicedSprite>());
    frame->SetDimensions(Vector2(hole.width, hole.height));
    TavroEngine::Transform* placed = clone->get_transform();
    // Keeps the depth stored in the prefab, which places the frame in front of the shade.
    const float z = placed->get_localPosition().z;
    placed->set_parent(get_transform());
    placed->set_localPosition(LocalPoint(hole.x + hole.width * 0.5f, hole.y + hole.height * 0.5f, z));
    return frame;
}

void TutorialSpotlight::MakePointer()
{
    GameObject* clone = Object::Instantiate<GameObject>(pointerPrefab);
    auto* line = pravik::NotNull(clone->GetComponent<px2dTiledSprite>());
    TavroEngine::Transform* placed = clone->get_transform();
    placed->set_parent(get_transform());
    const Vector3 from = LocalPoint(pointerFrom.x + kMargin, pointerFrom.y + kMargin, 0.0f);
    const Vector3 to = LocalPoint(pointerTo.x + kMargin, pointerTo.y + kMargin, 0.0f);
    // Overwrites the ends, until now layout units, with local positions; a second call would
    // convert them twice, so Start calls this once.
    pointerFrom = Vector2(from.x, from.y);
    pointerTo = Vector2(to.x, to.y);
    const float z = placed->get_localPosition().z;
    placed->set_localPosition(Vector3((from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f, z));
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // The line's length runs along its own y axis, hence the extra 90 degrees: a pointer going
    // right has angle 0 and is turned by 90. Step 4, from (240, 165) to (315, 104), has an angle
    // of about -39.1 and is turned by about 50.9.
    placed->Rotate(0.0f, 0.0f, std::atan2(dy, dx) * kDegreesPerRadian + 90.0f);
    // Local distance times 100 is the length in pixels, about 96.7 for step 4.
    line->SetDimensions(Vector2(kPointerWidth, std::sqrt(dx * dx + dy * dy) * 100.0f));
}

void TutorialSpotlight::Update()
{
    // Unscaled time keeps the pulses going while TutorialController holds the game at speed 0.
    pulseTimer += TavroEngine::Time::get_unscaledDeltaTime();
    if (pulseTimer > kPulseInterval)
    {
        pulseTimer = 0.0f;
        // Each pulse gets a frame clone of its own, which the coroutine destroys when it has
        // faded.
        for (const Rect& hole : *holes)
            StartCoroutine(String::New(kPulseRoutine), MakeFrame(hole));
    }
    // Pulses go on while the skip dialog is open, but taps and the escape key belong to the dialog
    // then.
    if (!TutorialController::IsActive() || TutorialController::IsSkipDialogOpen())
        return;

    // One tap completes one step at most: with 3 current, 6, 5 and 4 are refused, 3 completes and
    // starts 4, and only 2 is left to try. In rising order a single tap would run from 2 through
    // 6.
    if (TavroEngine::Input::GetMouseButtonDown(0))
    {
        GameFlowManager* flow = GameFlowManager::Instance;
        TavroEngine::Camera* camera = Live(flow) ? flow->hudCamera : nullptr;
        // Without a HUD camera nothing can be the skip button: the tap counts.
        if (Live(camera))
        {
            // The skip button lies in front of the blockers, so the ray meets it first. Update
            // then stops, and the button's own click message opens the dialog.
            TavroEngine::RaycastHit hit{};
            const TavroEngine::Ray ray = camera->ScreenPointToRay(TavroEngine::Input::get_mousePosition());
            if (TavroEngine::Physics::Raycast(ray, hit, kTapRayLength, GameGlobals::uiLayerMask) &&
                hit.get_collider()->get_gameObject()->get_name()->Contains(String::New(kSkipMarker)))
                return;
        }
        // Highest first: completing one starts the next, which this tap
        // must not complete too.
        for (int32_t step : {19, 6, 5, 4, 3, 2})
            TutorialController::CompleteStep(step, get_transform()->get_parent());
    }
    if (TavroEngine::Input::GetKeyDownInt(kEscapeKey))
        TutorialController::ShowSkipDialog();
}

// The shared pixel buffer is deliberately not released here; the next spotlight repaints it.
void TutorialSpotlight::OnDestroy()
{
    // The overlay's texture and sprite are this spotlight's alone: a step
    // ending must not leave its 600 x 390 texture behind.
    if (Live(overlaySprite))
        Object::Destroy(overlaySprite);
    if (Live(overlayTexture))
        Object::Destroy(overlayTexture);
}

// Called through the message name that TutorialPrefabs::MakeSpotlight gives the button, so nothing
// in the code refers to it directly.
void TutorialSpotlight::OnSkipButton()
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    TutorialController::ShowSkipDialog();
}

// Fades a frame out while it grows, one pass per frame, then destroys it. The clone is a child of
// the spotlight, so it also goes when the spotlight is destroyed in the middle of a pulse.
pravik::Routine TutorialSpotlight::Pulse(px2dSlicedSprite* sprite)
{
    float elapsed = 0.0f;
    for (bool first = true;; first = false)
    {
        // Tested before the time is added, so the last values are shown for a frame, and a long
        // first frame cannot end the pulse before it was seen.
        if (!first && elapsed >= kPulseSeconds)
        {
            Object::Destroy(sprite->get_gameObject());
            co_return;
        }
        elapsed += TavroEngine::Time::get_unscaledDeltaTime();
        // A quarter of a sine wave: quick at first, slow towards the end. Halfway through, t is
        // about 0.71, so the alpha is about 0.29 and the frame has done 71 percent of its growth.
        const float t = std::sin(elapsed / kPulseSeconds * kHalfPi);
        Color colour = sprite->GetColor();
        colour.a = 1.0f - t;
        sprite->SetColor(colour);
        const float s = 1.0f + (kPulseScale - 1.0f) * t;
        sprite->get_transform()->set_localScale(Vector3(s, s, s));
        co_yield nullptr;
    }
}

namespace
{
// The public entries include the references that MakeSpotlight wires in the prefab; those marked
// kRunTime are filled in while the spotlight lives.
pravik::FieldInfo kSpotlightFields[] = {
    PRAVIK_FIELD(TutorialSpotlight, pulseTimer, kRunTime),
    PRAVIK_FIELD(TutorialSpotlight, framePrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(TutorialSpotlight, pointerPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(TutorialSpotlight, overlayRenderer, pravik::kFieldPublic),
    PRAVIK_FIELD(TutorialSpotlight, clickableHoles, pravik::kFieldPublic),
    PRAVIK_FIELD(TutorialSpotlight, pointerFrom, kRunTime),
    PRAVIK_FIELD(TutorialSpotlight, pointerTo, kRunTime),
    PRAVIK_FIELD(TutorialSpotlight, overlaySprite, kRunTime),
    PRAVIK_FIELD(TutorialSpotlight, overlayTexture, kRunTime),
    PRAVIK_FIELD(TutorialSpotlight, holes, kRunTime),
    PRAVIK_FIELD(TutorialSpotlight, edgesX, kRunTime),
    PRAVIK_FIELD(TutorialSpotlight, edgesY, kRunTime),
    PRAVIK_STATIC_FIELD(TutorialSpotlight, s_Colours, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialSpotlight, s_ClearedSpans, pravik::kFieldPrivate),
};
// Pulse and OnSkipButton are started by name rather than by a direct call, so their entries must
// stay in step with the methods.
pravik::MethodInfo kSpotlightMethods[] = {
    PRAVIK_CTOR(TutorialSpotlight, kPublicMethod),
    PRAVIK_METHOD(TutorialSpotlight, Create, kStaticMethod),
    PRAVIK_METHOD(TutorialSpotlight, CreateWithPointer, kStaticMethod),
    PRAVIK_METHOD(TutorialSpotlight, AddHole, kPublicMethod),
    PRAVIK_METHOD(TutorialSpotlight, Start, kPrivateMethod),
    PRAVIK_METHOD(TutorialSpotlight, Update, kPrivateMethod),
    PRAVIK_METHOD(TutorialSpotlight, OnDestroy, kPrivateMethod),
    PRAVIK_METHOD(TutorialSpotlight, OnSkipButton, kPublicMethod),
    PRAVIK_METHOD(TutorialSpotlight, Pulse, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TutorialSpotlight, {.image = kGameImage,
                                        .name = "TutorialSpotlight",
                                        .fields = kSpotlightFields,
                                        .methods = kSpotlightMethods});

} // namespace game
