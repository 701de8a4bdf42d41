#pragma once
// TutorialSpotlight: the overlay of a tutorial step. It darkens the screen
// except for rectangular holes over the controls the player is to use, frames
// each hole and sends a pulse out of it four times a second, can draw a
// pointer line towards a hole, blocks touches outside the holes, turns a tap
// into the completion of the tap-ended steps and offers the skip button and
// the Escape key.
//
// Geometry: the overlay texture is the 480 x 270 design screen plus a margin
// of 60 on every side, 600 x 390 pixels at 100 to the world unit, centred on
// the spotlight. Holes are given in layout units (origin at the design
// screen's bottom left) and kept in texture pixels (+60).
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/screens/DesignScreen.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Sprite;
class SpriteRenderer;
class Texture2D;
class Transform;
} // namespace TavroEngine

namespace game
{

class px2dSlicedSprite;

class TutorialSpotlight final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TutorialSpotlight, TavroEngine::PravikBehaviour)
public:
    template <typename T> using List = System::Collections::Generic::List<T>;

    static constexpr float kMargin = 60.0f; // layout units around the design screen
    static constexpr int32_t kTextureWidth = kDesignScreenWidth + 2 * int32_t(kMargin);   // 600
    static constexpr int32_t kTextureHeight = kDesignScreenHeight + 2 * int32_t(kMargin); // 390
    static constexpr int32_t kPixelCount = kTextureWidth * kTextureHeight;
    static constexpr float kPixelsPerUnit = 100.0f;
    static constexpr float kBlockerDepth = 0.5f;
    static constexpr float kPulseInterval = 0.25f; // unscaled seconds
    static constexpr float kPulseSeconds = 1.0f;
    static constexpr float kPulseScale = 1.5f;
    static constexpr float kPointerWidth = 2.0f;
    static constexpr float kTapRayLength = 1000.0f;
    static constexpr const char* kPrefabPath = "tutorial/spotlight";
    // Part of the skip button's object name: a tap on it is the button's.
    static constexpr const char* kSkipMarker = "SkipButton";
    static constexpr const char* kClickSound = "click";
    static constexpr const char* kPulseRoutine = "Pulse";

    void Ctor();

    // A clone of the spotlight prefab under the parent at the prefab's own
    // local position, with the holes (layout units) in order.
    static TutorialSpotlight* Create(List<TavroEngine::Rect>* holes, TavroEngine::Transform* parent,
                                     bool clickableHoles);
    // The same with a pointer line between two layout points.
    static TutorialSpotlight* CreateWithPointer(List<TavroEngine::Rect>* holes,
                                                TavroEngine::Transform* parent, bool clickableHoles,
                                                float fromX, float fromY, float toX, float toY);
    // Before Start: kept in texture pixels.
    void AddHole(TavroEngine::Rect hole);

    // Builds the texture, the blockers, the frames and the pointer.
    void Start();
    // Pulses, then the tap and Escape of a running tutorial.
    void Update();
    // Takes the generated texture and sprite with it.
    void OnDestroy();
    void OnSkipButton();
    pravik::Routine Pulse(px2dSlicedSprite* sprite);

    // The texture's colours as Start writes them: dark, with the holes
    // clipped to the texture cut out (row-major, x + 600 y). Also sorts in
    // the hole edges.
    void PaintOverlay(pravik::Array<TavroEngine::Color32>* colours);
    // The texture-pixel point as a local position of the spotlight.
    static TavroEngine::Vector3 LocalPoint(float u, float v, float z);

    float pulseTimer;
    TavroEngine::GameObject* framePrefab;
    TavroEngine::GameObject* pointerPrefab;
    TavroEngine::SpriteRenderer* overlayRenderer;
    bool clickableHoles;              // false: one blocker over the whole overlay, holes included
    TavroEngine::Vector2 pointerFrom; // layout units until Start, then local
    TavroEngine::Vector2 pointerTo;   // (0, 0): no pointer
    TavroEngine::Sprite* overlaySprite;
    TavroEngine::Texture2D* overlayTexture;
    List<TavroEngine::Rect>* holes; // texture pixels
    List<int32_t>* edgesX;          // distinct, sorted after Start
    List<int32_t>* edgesY;

    // The colours the overlays are painted in before their upload, written
    // by PaintOverlay alone: dark but for the spans (x0, x1, y0, y1 each)
    // its last paint cleared, so that the next paint darkens only those.
    static pravik::Array<TavroEngine::Color32>* s_Colours;
    static List<int32_t>* s_ClearedSpans;

private:
    void AddEdge(List<int32_t>* edges, int32_t edge);
    void BuildBlockers();
    void AddBlocker(float centreX, float centreY, float width, float height);
    px2dSlicedSprite* MakeFrame(TavroEngine::Rect hole);
    void MakePointer();
};

} // namespace game
