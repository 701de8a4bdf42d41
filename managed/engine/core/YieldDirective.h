#pragma once
// What a routine may yield. The engine recognises these by their class names
// in the TavroEngine namespace and reads the first field of WaitForSeconds
// (the float) and of Coroutine (the record's address) directly: the names and
// field positions are fixed.
#include <cstddef>

#include "managed/engine/core/Object.h"

namespace TavroEngine
{

class YieldDirective : public pravik::Object
{
    PRAVIK_OBJECT(YieldDirective, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }
};

// Resumes after m_Seconds of game time.
class WaitForSeconds final : public YieldDirective
{
    PRAVIK_OBJECT(WaitForSeconds, YieldDirective)
public:
    void Ctor(float seconds)
    {
        YieldDirective::Ctor();
        m_Seconds = seconds;
    }

    float m_Seconds;
};

// Resumes at the end of the frame, after rendering.
class WaitForEndOfFrame final : public YieldDirective
{
    PRAVIK_OBJECT(WaitForEndOfFrame, YieldDirective)
public:
    void Ctor() { YieldDirective::Ctor(); }
};

// Resumes after the next fixed-time step.
class WaitForFixedUpdate final : public YieldDirective
{
    PRAVIK_OBJECT(WaitForFixedUpdate, YieldDirective)
public:
    void Ctor() { YieldDirective::Ctor(); }
};

// The managed handle of a running routine; only the engine makes one. Its
// finaliser hands the record back: freed when no step is pending, else only
// marked as no longer referenced.
class Coroutine final : public YieldDirective
{
    PRAVIK_OBJECT(Coroutine, YieldDirective)
public:
    void Ctor() { YieldDirective::Ctor(); }

    void ReleaseCoroutine();
    // ReleaseCoroutine, then the base finaliser in every case; an exception
    // from the release is raised again after the base ran.
    void Finalize() override;

    pravik::IntPtr m_Ptr; // the engine's coroutine record
};

static_assert(offsetof(WaitForSeconds, m_Seconds) == 16);
static_assert(offsetof(Coroutine, m_Ptr) == 16);

} // namespace TavroEngine
