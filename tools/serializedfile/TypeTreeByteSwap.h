#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/typetree/TypeTree.h"

// Turns an object's binary data between the two byte orders in place, guided by
// its type tree: every scalar leaf of 2, 4 or 8 bytes is reversed, array counts
// included, except packed colours ("rgba"), whose bytes keep their order. fromNative says which order the
// bytes are in now (counts must be read before they are reversed). False when the tree does not fit the
// bytes.
bool SwapByteOrderWithTypeTree(TypeTreeIterator root, uint8_t* bytes, uint64_t size, bool fromNative);

// Copies an object's binary data without the alignment padding its tree asks
// for, as files of a format that stores no meta flags lay it out. False when the
// tree does not fit the bytes.
bool RemoveAlignmentWithTypeTree(TypeTreeIterator root, const uint8_t* bytes, uint64_t size,
                                 dynamic_array<uint8_t>& out);
