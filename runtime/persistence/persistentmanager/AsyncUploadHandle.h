#pragma once

#include <cstdint>

struct AsyncUploadRequest;

// A submitted upload as the asynchronous uploader knows it: the request's
// completion count at submission, and the request itself (the second word,
// null when nothing is pending). The loading thread keeps it in its
// integration records without knowing the uploader, so it lives here, below
// both the uploader and the textures that submit to it.
struct AsyncUploadHandle
{
    int64_t seenCompletions = 0;
    const AsyncUploadRequest* request = nullptr;

    bool IsPending() const { return request != nullptr; }
};
static_assert(sizeof(AsyncUploadHandle) == 16, "an upload handle is two 64-bit words");
