#pragma once

// How the stand-in reports trouble (a damaged file, a failed write). Like the
// platform it stands for it knows nothing of the engine: the engine installs a
// callback at start-up; without one, reports go to standard error.
using UIKitReportCallback = void (*)(const char* message);

// Installs the callback (null restores standard error) and answers the one it
// replaces.
UIKitReportCallback UIKitSetReportCallback(UIKitReportCallback callback);

// printf-style; the text reaches the callback as one message.
void UIKitReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
