#pragma once

#include "platform/audiokit/AudioKit.h"

// The report of a failing kit call: "%s(%d) : Error executing %s (%s)" with
// the engine source file, the line, the call's text and the kit's message,
// logged with the kit-call mode (16). Answers result unchanged.
FMOD_RESULT ReportFailedKitCall(FMOD_RESULT result, const char* file, int line, const char* expression);
// Inline: nearly every call succeeds, and the kit's queries run every frame.
inline FMOD_RESULT ReportKitCall(FMOD_RESULT result, const char* file, int line, const char* expression)
{
    return result == FMOD_OK ? result : ReportFailedKitCall(result, file, line, expression);
}

// The kit-call report mode flags.
constexpr unsigned kLogModeKitCall = 16;
