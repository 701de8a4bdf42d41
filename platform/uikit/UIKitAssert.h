#pragma once

// The platform's assertion failure for programming errors: the message goes
// to the report callback, then the failure handler runs. Without a handler
// the process aborts, as an uncaught internal-inconsistency exception would
// end it; tests install one that records the message and returns.
using UIKitAssertionHandler = void (*)(const char* message);

UIKitAssertionHandler UIKitSetAssertionHandler(UIKitAssertionHandler handler);
void UIKitAssertionFailure(const char* message);
