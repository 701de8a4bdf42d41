#include "ObjectTestSupport.h"

IMPLEMENT_STAND_IN_CLASS(TestComponent, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(TestTransform, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(TestTimeManager, nullptr, nullptr, nullptr)
