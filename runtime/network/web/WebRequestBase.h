#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

class Mutex;

// The part every engine web request shares, whatever transport carries it:
// the platform's request type embeds it and its construction runs
// InitWebRequestBase first.
struct WebRequestBase
{
    EngineString errorText;
    uint32_t flags = 0;
    // Guards the request's state between the transport's threads and the main
    // thread; made by InitWebRequestBase (label WebRequest).
    Mutex* mutex = nullptr;
    // What the construction was given, kept as given in this order.
    uint8_t creationFlag = 0;
    uint64_t creationValues[2] = {};
    uint32_t creationCode = 0;
    int32_t state = 0;
    float uploadProgress = 0.0f;
    float downloadProgress = 0.0f;
    // The request's release takes one; the last deletes the request.
    std::atomic<int32_t> referenceCount{0};
};

// A request in state 2 with empty text, cleared flags, a new mutex, the given
// construction values, no progress and one reference (the creator's).
void InitWebRequestBase(WebRequestBase& request, uint8_t flag, uint64_t firstValue, uint64_t secondValue,
                        uint32_t code);
// Frees what InitWebRequestBase made; the request's deletion runs it.
void CleanupWebRequestBase(WebRequestBase& request);
