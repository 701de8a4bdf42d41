#include "ObjectTestSupport.h"

IMPLEMENT_OBJECT_CLASS(TestComponent, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_CLASS(TestTransform, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_CLASS(TestTimeManager, nullptr, nullptr, nullptr)

void EnsureObjectModelStarted()
{
    static const bool started = []
    {
        RegisterAllClasses();
        GetObjectRegistry().BuildClassHierarchy();
        InitializeGlobalManagerTable();
        return true;
    }();
    (void)started;
}
