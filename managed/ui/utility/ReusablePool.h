#pragma once
// A stack of reusable managed objects: Acquire pops one (or makes one when
// none waits), Recycle pushes it back. Hooks run on every object handed out
// and taken back, so that a pooled list comes back empty.
#include <cstdint>

#include "managed/engine/core/Debug.h"
#include "managed/engine/events/ScriptAction.h"
#include "managed/ui/UiMetadata.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Object.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/Queue.h"

namespace TavroEngine::UI
{

pravik::ClassInfo* ReusablePoolDefinition();

// C is a managed class with a parameterless constructor; the pool holds C*.
template <typename C> class ReusablePool final : public pravik::Object
{
public:
    // The engine's one-argument callback, as every UI library callback.
    using Hook = ScriptAction<C*>;
    friend pravik::ClassInfo* PravikClassOf(ReusablePool const*) { return StaticClass(); }

    // Either hook may be null.
    void Ctor(Hook* acquireHook, Hook* recycleHook)
    {
        m_Idle = pravik::New<pravik::Stack<C*>>();
        onAcquire = acquireHook;
        onRecycle = recycleHook;
        createdCount = 0;
    }

    int32_t get_createdCount() { return createdCount; }
    int32_t get_idleCount() { return m_Idle->get_Count(); }
    int32_t get_inUseCount() { return createdCount - get_idleCount(); }

    C* Acquire()
    {
        C* item;
        if (m_Idle->get_Count() == 0)
        {
            item = pravik::New<C>();
            ++createdCount;
        }
        else
        {
            item = m_Idle->Pop();
        }
        if (onAcquire != nullptr)
            onAcquire->Invoke(item);
        return item;
    }

    // An object already on top of the stack is refused: pushed twice, the
    // next two Acquires would hand one object to two users. Only the top is
    // compared, so a deeper duplicate goes unnoticed.
    void Recycle(C* item)
    {
        if (m_Idle->get_Count() > 0 && m_Idle->Peek() == item)
        {
            Debug::LogError(System::String::New(
                "An object was returned to its pool twice; the second return is ignored."));
            return;
        }
        if (onRecycle != nullptr)
            onRecycle->Invoke(item);
        m_Idle->Push(item);
    }

    static pravik::ClassInfo* StaticClass()
    {
        using P = ReusablePool<C>;
        static pravik::FieldInfo fields[] = {
            PRAVIK_FIELD(P, m_Idle, pravik::kFieldPrivate),
            PRAVIK_FIELD(P, onAcquire, pravik::kFieldPrivate),
            PRAVIK_FIELD(P, onRecycle, pravik::kFieldPrivate),
            PRAVIK_FIELD(P, createdCount, pravik::kFieldPrivate),
        };
        static pravik::MethodInfo methods[] = {
            PRAVIK_METHOD_AS(".ctor", &P::Ctor, kUiPublicMethod | pravik::kMethodSpecialName),
            PRAVIK_METHOD(P, get_createdCount, kUiAccessor),
            PRAVIK_METHOD(P, get_idleCount, kUiAccessor),
            PRAVIK_METHOD(P, get_inUseCount, kUiAccessor),
            PRAVIK_METHOD(P, Acquire, kUiPublicMethod),
            PRAVIK_METHOD(P, Recycle, kUiPublicMethod),
        };
        return UiGenericInstance<P, C*>(&ReusablePoolDefinition, &pravik::ClassOf<pravik::Object>, methods,
                                        fields);
    }

    pravik::Stack<C*>* m_Idle;
    Hook* onAcquire;
    Hook* onRecycle;
    int32_t createdCount;
};

} // namespace TavroEngine::UI
