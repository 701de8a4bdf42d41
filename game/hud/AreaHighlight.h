#pragma once
// AreaHighlight: the square of board cells around a tile that a trap's
// target point is chosen in: a frame sized to the square, markers on the
// occupied cells around the centre, a shader window (its material gets the
// window's centre and size) and a label under it. The HUD shows and hides
// it and asks it whether a touched point lies inside.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"

namespace TavroEngine
{
class GameObject;
class Material;
class Transform;
} // namespace TavroEngine

namespace game
{

class Tile;
class Trap;
class px2dSlicedSprite;

class AreaHighlight : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(AreaHighlight, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kMarkers = 8;
    static constexpr const char* kMarkerNameFormat = "Marker{0}";
    static constexpr const char* kWindowWidth = "_WindowWidth";
    static constexpr const char* kWindowHeight = "_WindowHeight";
    static constexpr const char* kWindowX = "_WindowX";
    static constexpr const char* kWindowY = "_WindowY";
    static constexpr float kWindowMargin = 0.03f;
    static constexpr float kLabelDrop = -0.44f;
    // The cells around the centre, clockwise from the one below.
    static constexpr int32_t kRowOffsets[kMarkers] = {-1, -1, 0, 1, 1, 1, 0, -1};
    static constexpr int32_t kColumnOffsets[kMarkers] = {0, -1, -1, -1, 0, 1, 1, 1};

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    void Awake();
    void Update();
    // Nothing for a null target; a shown highlight only takes the target.
    void Show(Tile* centre, bool free, int32_t side);
    void Hide();
    bool IsShown();
    // Strictly inside the square; then any point when free, else only a
    // point over an occupied tile.
    bool Contains(float x, float y);
    void UpdatePointer(TavroEngine::Component* object);
    void UpdateWindow();
    static bool IsNull(TavroEngine::Object* object) { return !TavroEngine::Object::op_Implicit(object); }
    Tile* get_Target() { return target; }
    // The trap whose point is being chosen: the centre tile's at the show.
    Trap* get_TargetTrap() { return targetInfo; }
    void set_TargetTrap(Trap* trap) { targetInfo = trap; }

    TavroEngine::Transform* frame;
    px2dSlicedSprite* frameSprite;
    int32_t size;
    Trap* targetInfo;
    bool freePlacement;
    Tile* target;
    TavroEngine::GameObject* pointer;
    TavroEngine::GameObject* window;
    TavroEngine::GameObject* label;
    pravik::Array<TavroEngine::Transform*>* markers;
    TavroEngine::Material* windowMaterial;

private:
    bool InsideSquare(float dx, float dy);
    float Zoom();
    void SetWindowSize(float zoom);
};

} // namespace game
