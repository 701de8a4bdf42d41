#pragma once
// Runs at most one tween at a time for its owner, as one of the owner's
// routines, a step per frame. Starting a tween cancels the running one
// without delivering its end value.
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Mathf.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/tween/ColorTween.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/String.h"

namespace TavroEngine::UI
{

pravik::ClassInfo* TweenDriverDefinition();

template <ITweenTarget T> class TweenDriver final : public pravik::Object
{
public:
    friend pravik::ClassInfo* PravikClassOf(TweenDriver const*) { return StaticClass(); }

    void Ctor() {}
    void BindOwner(PravikBehaviour* owner) { m_Owner = owner; }

    void StartTween(T tween)
    {
        if (!TavroEngine::Object::op_Implicit(m_Owner))
        {
            Debug::LogWarning(System::String::New("A tween was started on a driver without a live owner."));
            return;
        }
        if (m_Running != nullptr)
        {
            m_Owner->StopCoroutine(m_Running);
            m_Running = nullptr;
        }
        if (!m_Owner->get_gameObject()->get_activeInHierarchy())
        {
            tween.ApplyAt(1.0f);
            return;
        }
        m_Running = Run(tween);
        m_Owner->StartCoroutine(m_Running);
    }

    // The first value is already one frame into the tween; the last is 1.
    static pravik::Routine Run(T tween)
    {
        if (!tween.HasTarget())
            co_return;
        float elapsed = 0.0f;
        while (elapsed < tween.TweenDuration())
        {
            elapsed += tween.UsesUnscaledTime() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
            tween.ApplyAt(Mathf::Clamp01(elapsed / tween.TweenDuration()));
            co_yield nullptr;
        }
        tween.ApplyAt(1.0f);
    }

    static pravik::ClassInfo* StaticClass()
    {
        using D = TweenDriver<T>;
        static pravik::FieldInfo fields[] = {
            PRAVIK_FIELD(D, m_Owner, pravik::kFieldPrivate),
            PRAVIK_FIELD(D, m_Running, pravik::kFieldPrivate),
        };
        static pravik::MethodInfo methods[] = {
            PRAVIK_CTOR(D, kUiPublicMethod),
            PRAVIK_METHOD(D, BindOwner, kUiPublicMethod),
            PRAVIK_METHOD(D, StartTween, kUiPublicMethod),
        };
        return UiGenericInstance<D, T>(&TweenDriverDefinition, &pravik::ClassOf<pravik::Object>, methods,
                                       fields);
    }

    PravikBehaviour* m_Owner;                    // none until bound
    System::Collections::IEnumerator* m_Running; // the routine of the tween under way
};

} // namespace TavroEngine::UI
