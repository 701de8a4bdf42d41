/*
 * Keeps a record for each timed marker, found by id or walked in the order made, and on each
 * UpdateMarkers call decides which ones show at the edge of the camera's box. The static calls go
 * through Instance to the virtual Add and Restart. Both stamp the record with the flow's game
 * time, so UpdateMarkers must be given that same clock or the ages come out wrong. Expiry only
 * hides a marker: its record stays in the tables until RemoveMarker drops it.
 */
#include "game/hud/MarkerManager.h"

#include <algorithm>

#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/hud/MarkerView.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Object;

MarkerManager* MarkerManager::Instance = nullptr;

void MarkerManager::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    EnsureTables();
}

// Each table is made only when missing, so the repeated calls from Ctor, Awake and Add keep the
// markers already held.
void MarkerManager::EnsureTables()
{
    if (markers == nullptr)
        markers = pravik::New<System::Collections::Generic::Dictionary<int32_t, MarkerRecord*>>();
    if (views == nullptr)
        views = pravik::New<System::Collections::Generic::Dictionary<int32_t, MarkerView*>>();
    if (ordered == nullptr)
        ordered = pravik::New<System::Collections::Generic::List<MarkerRecord*>>();
}

void MarkerManager::Awake()
{
    Instance = this;
    EnsureTables();
    // When the load gives nothing usable the prefab stays null. Add still makes records then: they
    // can raise notices but have no view.
    Object* found = TavroEngine::Resources::Load(System::String::New(kPrefabPath));
    markerPrefab = Object::op_Implicit(found) ? pravik::As<TavroEngine::GameObject>(found) : nullptr;
}

int32_t MarkerManager::AddMarker(int32_t type, TavroEngine::Vector2 position, float seconds)
{
    if (!Object::op_Implicit(Instance))
        return -1;
    return Instance->Add(type, position, seconds);
}

void MarkerManager::RestartMarker(int32_t id, float seconds)
{
    if (Object::op_Implicit(Instance))
        Instance->Restart(id, seconds);
}

int32_t MarkerManager::Add(int32_t type, TavroEngine::Vector2 position, float seconds)
{
    GameFlowManager* flow = GameFlowManager::Instance;
    if (!Object::op_Implicit(flow) || !flow->get_BattleRunning() || GameGlobals::overlaysHidden)
        return -1;
    EnsureTables();
    auto* record = pravik::New<MarkerRecord>();
    // The count goes up even after removals, so a stale id held by a caller does not reach a newer
    // marker.
    record->id = nextId++;
    record->position = position;
    record->type = type;
    record->startTime = flow->get_GameTime();
    record->duration = seconds;
    markers->set_Item(record->id, record);
    ordered->Add(record);
    if (Object::op_Implicit(markerPrefab))
    {
        auto* made = pravik::As<TavroEngine::GameObject>(Object::Instantiate(markerPrefab));
        MarkerView* view = made != nullptr ? made->GetComponent<MarkerView>() : nullptr;
        if (view != nullptr)
        {
            view->Setup(type);
            // The view is held twice: the record's pointer serves the per-frame loop, the table
            // serves RemoveMarker.
            views->set_Item(record->id, view);
            record->view = view;
            view->get_transform()->set_parent(get_transform());
        }
    }
    return record->id;
}

// Place, type and view stay as they were. An expired marker still has its record, so this revives
// it: one started at 10 for 5 s and restarted at 20 for 5 s lives until 25.
void MarkerManager::Restart(int32_t id, float seconds)
{
    MarkerRecord* record = nullptr;
    GameFlowManager* flow = GameFlowManager::Instance;
    if (markers == nullptr || !markers->TryGetValue(id, &record) || !Object::op_Implicit(flow))
        return;
    record->startTime = flow->get_GameTime();
    record->duration = seconds;
}

// The record is looked up before anything is removed because the ordered list removes by pointer,
// not by id. Don't call this from inside the UpdateMarkers loop, which is walking that list.
void MarkerManager::RemoveMarker(int32_t id)
{
    MarkerRecord* record = nullptr;
    if (markers == nullptr || !markers->TryGetValue(id, &record))
        return;
    markers->Remove(id);
    ordered->Remove(record);
    MarkerView* view = nullptr;
    if (views->TryGetValue(id, &view))
    {
        if (Object::op_Implicit(view))
            Object::Destroy(view->get_gameObject());
        views->Remove(id);
    }
}

void MarkerManager::UpdateMarkers(float now, float cameraX, float cameraY)
{
    if (ordered == nullptr)
        return;
    bool offView = false, noticed = false;
    for (MarkerRecord* record : *ordered)
    {
        MarkerView* view = Object::op_Implicit(record->view) ? record->view : nullptr;
        // The test is strict: a marker started at 10 for 5 s still lives at 15 and is hidden from
        // the first call after that.
        if (record->duration < now - record->startTime)
        {
            if (view != nullptr)
                view->Hide();
            continue;
        }
        const float dx = record->position.x - cameraX, dy = record->position.y - cameraY;
        // A place exactly on the box's edge counts as outside, so its marker shows.
        if (-kBoxX < dx && dx < kBoxX && -kBoxY < dy && dy < kBoxY)
        {
            if (view != nullptr)
                view->Hide();
            continue;
        }
        offView = true;
        // The first marker off view takes the notice and sets the wait, which keeps later ones in
        // the same call silent. With frames of 0.5 s, a notice sets 2.0, the next four frames
        // bring it to 0, and the fifth can raise another. The wait stands still while no marker is
        // off view.
        if (noticeCooldown <= 0.0f)
        {
            const char* text = record->type == 2 ? kUnitNotice : record->type == 1 ? kAttackNotice : nullptr;
            if (text != nullptr)
                if (HudController* hud = HudController::Instance; Object::op_Implicit(hud))
                    hud->ShowElement(System::String::New(text), 1, TavroEngine::Color::get_yellow());
            noticeCooldown = kNoticeSeconds;
            noticed = true;
        }
        if (view != nullptr)
        {
            // The clamp puts the view on the box's edge, while the raw offset goes along for the
            // arrow. An offset of (2, 0.3) is placed at (0.85, 0.3) but still points toward (2,
            // 0.3).
            view->Place(std::clamp(dx, -kBoxX, kBoxX), std::clamp(dy, -kBoxY, kBoxY), dx, dy);
            view->Show();
        }
    }
    // The wait between notices runs once a frame, however many markers are
    // off view.
    if (offView && !noticed)
        noticeCooldown -= TavroEngine::Time::get_unscaledDeltaTime();
}

namespace
{
pravik::FieldInfo kMarkerManagerRecordFields[] = {
    PRAVIK_FIELD(MarkerRecord, id, pravik::kFieldPublic),
    PRAVIK_FIELD(MarkerRecord, position, pravik::kFieldPublic),
    PRAVIK_FIELD(MarkerRecord, type, pravik::kFieldPublic),
    PRAVIK_FIELD(MarkerRecord, startTime, pravik::kFieldPublic),
    PRAVIK_FIELD(MarkerRecord, duration, pravik::kFieldPublic),
    PRAVIK_FIELD(MarkerRecord, view, pravik::kFieldPublic),
};
pravik::MethodInfo kMarkerManagerRecordMethods[] = {
    PRAVIK_CTOR(MarkerRecord, kPublicMethod),
};
// Among the private fields only nextId lacks the not-serialized flag; the tables, prefab and wait
// are built or loaded at run time.
pravik::FieldInfo kMarkerManagerMarkerFields[] = {
    PRAVIK_STATIC_FIELD(MarkerManager, Instance, pravik::kFieldPublic),
    PRAVIK_FIELD(MarkerManager, nextId, pravik::kFieldPrivate),
    PRAVIK_FIELD(MarkerManager, markers, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(MarkerManager, views, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(MarkerManager, ordered, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(MarkerManager, markerPrefab, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(MarkerManager, noticeCooldown, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
// The virtual Add and Restart have no entry here; their static fronts do.
pravik::MethodInfo kMarkerManagerMarkerMethods[] = {
    PRAVIK_CTOR(MarkerManager, kPublicMethod),
    PRAVIK_METHOD(MarkerManager, Awake, kPrivateMethod),
    PRAVIK_METHOD(MarkerManager, AddMarker, kStaticMethod),
    PRAVIK_METHOD(MarkerManager, RestartMarker, kStaticMethod),
    PRAVIK_METHOD(MarkerManager, RemoveMarker, kPublicMethod),
    PRAVIK_METHOD(MarkerManager, UpdateMarkers, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(MarkerRecord, {.image = kGameImage,
                                   .name = "MarkerRecord",
                                   .fields = kMarkerManagerRecordFields,
                                   .methods = kMarkerManagerRecordMethods});
PRAVIK_DEFINE_CLASS(MarkerManager, {.image = kGameImage,
                                    .name = "MarkerManager",
                                    .fields = kMarkerManagerMarkerFields,
                                    .methods = kMarkerManagerMarkerMethods});

} // namespace game
