#pragma once
// BoardOverlay: an animated layer pair over the whole board. Each layer is
// a tiled sprite stretched over the board whose material scrolls by two
// float parameters; the values grow at a slightly random pace per frame,
// so the first layer cycles about every 6 s and the second about every
// 10 s. The flow manager names the two sprites and sizes it to the board.
#include "managed/engine/core/PravikBehaviour.h"

namespace TavroEngine
{
class GameObject;
class Material;
} // namespace TavroEngine

namespace game
{

class BoardOverlay : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(BoardOverlay, TavroEngine::PravikBehaviour)
public:
    static constexpr float kPeriodA = 6.0f;  // seconds
    static constexpr float kPeriodB = 10.0f; // seconds
    static constexpr const char* kScrollX = "_ScrollX";
    static constexpr const char* kScrollY = "_ScrollY";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    void Start();
    void Update();
    // Board columns and rows: the layers cover them, the overlay centred.
    void SetSize(float columns, float rows);
    void SetSprites(System::String* nameA, System::String* nameB);

    TavroEngine::GameObject* layerA;
    TavroEngine::GameObject* layerB;
    TavroEngine::Material* materialA;
    TavroEngine::Material* materialB;
    float scrollA;
    float scrollB;
};

} // namespace game
