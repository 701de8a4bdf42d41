#pragma once
// TavroEngine.Gradient: a managed handle to the engine's colour gradient,
// made at construction and released by the finaliser only, so nothing uses
// m_Ptr after the native object is gone. Copies of the reference share it.
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

class Gradient : public pravik::Object
{
    PRAVIK_OBJECT(Gradient, pravik::Object)
public:
    void Ctor();
    // Bindings: create the native gradient into m_Ptr / destroy it.
    void Init();
    void Cleanup();
    // Cleanup, then the base finaliser also when Cleanup throws.
    void Finalize() override;

    pravik::IntPtr m_Ptr; // the engine's gradient; the engine reads it as the first field
};

} // namespace TavroEngine
