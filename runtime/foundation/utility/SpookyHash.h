#pragma once

#include <cstddef>
#include <cstdint>

// SpookyHash V2, 128-bit form (Bob Jenkins' public-domain hash). hash1 and hash2
// are the seeds on entry and the hash on return; callers start from 0, 0 and
// hash each piece of a key with the previous result as its seeds. Messages
// shorter than 192 bytes take the short path.
void ComputeSpookyHash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
