#pragma once
// The native-plugin package's print: a message and its stack trace written to
// the system log as one record, "message\nstack trace". The message is
// always an argument of the fixed format, never the format itself, so a "%"
// in it prints as written. The log type is passed along but not printed.
//
// Tests replace the system log with a sink of their own; without one the
// record goes to syslog.
#include <string>

using UIKitSystemLogSink = void (*)(const std::string& record);

// Installs the sink (null restores syslog) and answers the one it replaces.
UIKitSystemLogSink UIKitSetSystemLogSink(UIKitSystemLogSink sink);

// Null texts print as empty ones.
void UIKitPrintToSystemLog(const char* message, int type, const char* stackTrace);
