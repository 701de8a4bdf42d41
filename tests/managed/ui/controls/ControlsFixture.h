#pragma once
// Controls on a real scene: a canvas of rect-transform objects, a stepped
// clock (a tenth of a second a frame unless told otherwise) and the
// delayed-call manager that steps routines, so fades and repeats run as in
// the player.
#include <gtest/gtest.h>

#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/settings/TimeManager.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace ControlsTests
{

inline double g_Now = 0.0;
inline double Clock()
{
    return g_Now;
}
class ClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return Clock(); }
};
inline ClockTime g_ClockTime;

class ControlsFixture : public SceneTest
{
protected:
    using GameObject = TavroEngine::GameObject;
    using RectTransform = TavroEngine::RectTransform;
    using Vector2 = TavroEngine::Vector2;

    void SetUp() override
    {
        SceneTest::SetUp();
        g_Now = 0.0;
        SetTimeManagerClock(&g_ClockTime);
        m_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Time);
        m_Time->ResetTime(true);
        // Past the first frame and the fixed step after a reset.
        for (int i = 0; i < 4; ++i)
            NextFrame(0.1);
        m_Calls = dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
        SetManagerPtrInTable(kManagerDelayedCallManager, m_Calls);
        m_Canvas = MakeUI("canvas", nullptr, Vector2(800, 600));
        m_Canvas->AddComponent<TavroEngine::Canvas>();
        // The controls select through the active system: this test's own.
        TavroEngine::EventSystems::EventSystem::set_Active(nullptr);
        auto* owner = pravik::New<GameObject>(System::String::New("event system"));
        m_Made.push_back(owner);
        m_System = owner->AddComponent<TavroEngine::EventSystems::EventSystem>();
    }
    void TearDown() override
    {
        for (GameObject* made : m_Made)
            if (TavroEngine::Object::op_Implicit(made))
                TavroEngine::Object::DestroyImmediate(made);
        TavroEngine::EventSystems::EventSystem::set_Active(nullptr);
        SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
        DestroyObjectUnchecked(m_Calls);
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DeleteObjectLocked(m_Time);
        SetTimeManagerClock(nullptr);
        SceneTest::TearDown();
    }

    void NextFrame(double seconds)
    {
        g_Now += seconds;
        m_Time->Update();
    }
    // A frame with the routine steps that wait for it.
    void RunFrame(double seconds = 0.1)
    {
        NextFrame(seconds);
        m_Calls->Update(kDelayedCallAfterUpdate);
        m_Calls->Update(kDelayedCallEndOfFrame);
    }

    // A rect-transform object under the parent (the canvas when none is
    // given), centred on its parent at `position`, of the size.
    GameObject* MakeUI(const char* name, GameObject* parent, Vector2 size, Vector2 position = Vector2(0, 0))
    {
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made = pravik::New<GameObject>(System::String::New(name), types);
        m_Made.push_back(made);
        auto* rect = pravik::Cast<RectTransform>(made->get_transform());
        if (parent != nullptr)
            rect->SetParent(parent->get_transform(), false);
        rect->set_sizeDelta(size);
        rect->set_anchoredPosition(position);
        return made;
    }
    GameObject* MakeUI(const char* name, Vector2 size, Vector2 position = Vector2(0, 0))
    {
        return MakeUI(name, m_Canvas, size, position);
    }
    static RectTransform* RectOf(GameObject* object)
    {
        return pravik::Cast<RectTransform>(object->get_transform());
    }

    TavroEngine::EventSystems::PointerData*
    Pointer(TavroEngine::EventSystems::PointerButton button = TavroEngine::EventSystems::PointerButton::Left)
    {
        auto* data = pravik::New<TavroEngine::EventSystems::PointerData>(m_System);
        data->set_pointerButton(button);
        return data;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    GameObject* m_Canvas = nullptr;
    TavroEngine::EventSystems::EventSystem* m_System = nullptr;
    std::vector<GameObject*> m_Made;
};

} // namespace ControlsTests
