#pragma once

#include <cstdint>

// The 155 float curves a human clip animates, by position: motion and root
// transforms, the four goals, the body muscles, both hands' finger muscles
// and the translation offsets; with their name hashes in ascending order.
namespace kinrova
{
constexpr int32_t kHumanCurveCount = 155;
constexpr int32_t kHumanCurveNameSize = 128;

struct CurveNameHash
{
    uint32_t index;
    uint32_t hash;
};

// Fills both tables (the animator's class set-up does, once, before any
// reader runs); ClearHumanCurveNames empties the names again.
void BuildHumanCurveNames();
void ClearHumanCurveNames();
bool CompareCurveNameHash(const CurveNameHash& a, const CurveNameHash& b);

// "" for an index out of range or before the tables are built.
const char* HumanCurveName(int32_t index);
// kHumanCurveCount pairs, sorted by hash.
const CurveNameHash* HumanCurveNameHashes();
} // namespace kinrova
