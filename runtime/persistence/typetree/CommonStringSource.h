#pragma once

// Where the common-string block comes from: [begin, end) holds the
// zero-terminated names in their file-format order.
void GetCommonStringBlock(const char*& begin, const char*& end);
