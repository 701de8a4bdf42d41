/*
 * Composes the name of every human curve into a static table, then hashes the names into pairs
 * sorted for lookup by hash. A curve's index is simply its turn in BuildHumanCurveNames, so the
 * order of the loops there defines the curve numbering. The pairs carry that index, which leads
 * from a hash back to its name.
 */
#include "runtime/animation/kinrova/names/HumanCurveNames.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "runtime/animation/kinrova/human/Human.h"
#include "runtime/animation/kinrova/names/NameTables.h"

namespace kinrova
{
namespace
{
char g_Names[kHumanCurveCount][kHumanCurveNameSize];
CurveNameHash g_Hashes[kHumanCurveCount];

// Appends with a copy bounded by the entry, whose last byte stays 0.
void Append(char* entry, const char* piece)
{
    // The last byte is always 0, so used is at most 127 and room cannot go below 0; a name too
    // long is cut, not overrun.
    const size_t used = std::strlen(entry);
    const size_t room = kHumanCurveNameSize - 1 - used;
    const size_t length = std::min(std::strlen(piece), room);
    std::memcpy(entry + used, piece, length);
    entry[used + length] = '\0';
    entry[kHumanCurveNameSize - 1] = '\0';
}

void Name(int32_t index, std::initializer_list<const char*> pieces)
{
    char* entry = g_Names[index];
    // Append finds its place by the terminator, so the entry must be emptied first; this also lets
    // the table be built again.
    entry[0] = '\0';
    for (const char* piece : pieces)
        Append(entry, piece);
}

const char* const kLanes3[] = {".x", ".y", ".z"};
const char* const kLanes4[] = {".x", ".y", ".z", ".w"};
} // namespace

void ClearHumanCurveNames()
{
    std::memset(g_Names, 0, sizeof(g_Names));
    std::memset(g_Hashes, 0, sizeof(g_Hashes));
}

bool CompareCurveNameHash(const CurveNameHash& a, const CurveNameHash& b)
{
    return a.hash < b.hash;
}

void BuildHumanCurveNames()
{
    // The loops must yield exactly kHumanCurveCount names, or writes pass the table's end or
    // entries stay empty. Motion and root take 14, the goals 28 and the fingers 40, leaving 73 for
    // the muscles and translation offsets. "MotionT.x" is 0 and "RootT.x" is 7.
    int32_t index = 0;
    for (const char* group : {"Motion", "Root"})
    {
        for (const char* lane : kLanes3)
            Name(index++, {group, "T", lane});
        for (const char* lane : kLanes4)
            Name(index++, {group, "Q", lane});
    }
    for (int32_t bone : {kLeftFoot, kRightFoot, kLeftHand, kRightHand})
    {
        for (const char* lane : kLanes3)
            Name(index++, {HumanBoneName(bone), "T", lane});
        for (const char* lane : kLanes4)
            Name(index++, {HumanBoneName(bone), "Q", lane});
    }
    for (int32_t muscle = 0; muscle < kHumanMuscleCount; ++muscle)
        Name(index++, {MuscleName(muscle)});
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (int32_t finger = 0; finger < kFingerCount; ++finger)
            for (int32_t dof = 0; dof < kFingerDoFCount; ++dof)
                Name(index++, {hand, FingerName(finger), ".", FingerDoFName(dof)});
    for (int32_t i = 0; i < kTranslationDoFCount; ++i)
        for (const char* lane : kLanes3)
            Name(index++, {HumanBoneName(TranslationDoFBone(i)), "TDOF", lane});
    // Hashing waits until all names are written, and the index is stored before sorting moves the
    // pairs.
    for (int32_t i = 0; i < kHumanCurveCount; ++i)
        g_Hashes[i] = CurveNameHash{uint32_t(i), NameIdentifier(g_Names[i])};
    // Pairs with equal hashes end up next to each other in no particular order.
    std::sort(g_Hashes, g_Hashes + kHumanCurveCount, CompareCurveNameHash);
}

const char* HumanCurveName(int32_t index)
{
    return index >= 0 && index < kHumanCurveCount ? g_Names[index] : "";
}

const CurveNameHash* HumanCurveNameHashes()
{
    return g_Hashes;
}
} // namespace kinrova
