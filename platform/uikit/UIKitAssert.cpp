/*
 * Reports a failed assertion and then passes it to the installed handler, or raises it as an
 * uncaught exception when there is none.
 */
#include "platform/uikit/UIKitAssert.h"

#include <cstdlib>

#include "platform/uikit/UIKitException.h"
#include "platform/uikit/UIKitReport.h"

namespace
{
UIKitAssertionHandler g_Handler = nullptr;
}

// Returns the previous handler so that a caller can put it back.
UIKitAssertionHandler UIKitSetAssertionHandler(UIKitAssertionHandler handler)
{
    UIKitAssertionHandler previous = g_Handler;
    g_Handler = handler;
    return previous;
}

void UIKitAssertionFailure(const char* message)
{
    UIKitReport("*** Assertion failure: %s", message);
    // The raise must not return, because the call below would go through a null pointer.
    if (g_Handler == nullptr)
        UIKitRaiseUncaughtException(UIKitMakeException("NSInternalInconsistencyException", message));
    g_Handler(message);
}
