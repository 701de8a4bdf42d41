#pragma once
// MarkerManager: the battle's timed markers (a structure under attack, a
// unit worth a look). A marker lives for its seconds from its start and can
// be restarted by its id. While it lives and its place is outside the box
// around the camera, its view blinks at the box's edge with an arrow toward
// the place; markers of types 1 and 2 also raise a yellow notice, at most
// one every 2 seconds. The running battle's instance; null outside one.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class MarkerView;

class MarkerRecord final : public pravik::Object
{
    PRAVIK_OBJECT(MarkerRecord, pravik::Object)
public:
    void Ctor() {}

    int32_t id;
    TavroEngine::Vector2 position;
    int32_t type;
    float startTime; // on the stage clock
    float duration;
    MarkerView* view; // null when the scene has no marker prefab
};

class MarkerManager : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(MarkerManager, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kPrefabPath = "battle/marker";
    static constexpr const char* kAttackNotice = "Under attack!";
    static constexpr const char* kUnitNotice = "Something is coming!";
    static constexpr float kBoxX = 0.85f, kBoxY = 0.75f;
    static constexpr float kNoticeSeconds = 2.0f;

    void Ctor();
    void Awake();

    // The new marker's id; -1 outside a running battle or while the
    // overlays are hidden.
    static int32_t AddMarker(int32_t type, TavroEngine::Vector2 position, float seconds);
    // Ids it does not know (-1 among them) are ignored.
    static void RestartMarker(int32_t id, float seconds);
    void RemoveMarker(int32_t id);
    // The HUD's frame: the stage clock and its camera's position.
    void UpdateMarkers(float now, float cameraX, float cameraY);

    static MarkerManager* Instance; // null outside a running battle

    int32_t nextId;
    System::Collections::Generic::Dictionary<int32_t, MarkerRecord*>* markers;
    System::Collections::Generic::Dictionary<int32_t, MarkerView*>* views;
    System::Collections::Generic::List<MarkerRecord*>* ordered; // the records in the order made
    TavroEngine::GameObject* markerPrefab;
    float noticeCooldown; // seconds of real time

protected:
    virtual int32_t Add(int32_t type, TavroEngine::Vector2 position, float seconds);
    virtual void Restart(int32_t id, float seconds);
    void EnsureTables();
};

} // namespace game
