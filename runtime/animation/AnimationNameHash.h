#pragma once

#include <cstddef>
#include <cstdint>

// Animated quantities are named by the CRC-32 of their names (the reflected
// polynomial, zlib's result). Paths below an animating object and field paths
// inside a class are hashed incrementally: a walk keeps the running state of
// a parent and feeds "/" or "." and then the child's name, so every name is
// hashed once. A running state of 0xFFFFFFFF is the empty path.

constexpr uint32_t kEmptyPathState = 0xFFFFFFFFu;

// Fills the 256-entry table; harmless to call again.
void BuildCrcTable();
bool IsCrcTableBuilt();

// The running state after feeding the bytes.
uint32_t FeedCrc(uint32_t state, const void* bytes, size_t length);
// The hash of a text (the complement of its running state); "" and null are 0.
uint32_t ComputeNameHash(const char* text);
uint32_t ComputeNameHash(const void* bytes, size_t length);

// The running state of a child path: the name fed directly below the empty
// path, otherwise after the separator. The stored hash is ~state.
uint32_t AppendPathHash(uint32_t parentState, const char* name, char separator = '/');
