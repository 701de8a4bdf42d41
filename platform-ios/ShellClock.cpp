/*
 * Supplies the time manager with UIKitNow through a single clock object, built on the first call.
 */
#include "platform-ios/ShellClock.h"

#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/settings/TimeManager.h"

namespace
{
class RunLoopClock final : public ITimeManagerClock
{
public:
    double Now() override { return UIKitNow(); }
};
} // namespace

ITimeManagerClock& RunLoopClockTime()
{
    static RunLoopClock clock;
    return clock;
}
