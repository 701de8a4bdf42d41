#pragma once
// CrowdMap: how walking units notice the units around them without testing
// every pair. Held units (unit states 3 and 9) gather in groups whose
// rectangle, with a margin, moving units steer around; every unit reports its
// position once a frame into one half of a double buffer, and the separation
// of the next frame reads the other half.
//
// The report buffer is two fixed halves of 512 records, so that reporting
// and separation never allocate. A frame with more reports than that keeps
// the first 512 and drops the rest: the units that report late in a crowded
// frame lose their say in the next frame's separation, which is the least
// harm a full buffer can do.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class CrowdGroup;

// One held unit of a group.
class CrowdMember final : public pravik::Object
{
    PRAVIK_OBJECT(CrowdMember, pravik::Object)
public:
    void Ctor() {}
    // Kept for the units that call it; it has nothing to do.
    void Touch() {}

    int32_t id; // from a counter that only grows, across resets too
    TavroEngine::Vector2 position;
    CrowdGroup* group;

    static int32_t s_NextId;
};

// A cluster of held units and the rectangle moving units steer around.
class CrowdGroup final : public pravik::Object
{
    PRAVIK_OBJECT(CrowdGroup, pravik::Object)
public:
    static constexpr float kNearSquared = 0.04f; // a joining point closer than 0.2 to a member
    static constexpr float kMargin = 0.35f;
    static constexpr float kClearance = 0.1f;

    void Ctor();

    // Some member lies closer than 0.2 to the point.
    bool ContainsNear(float x, float y);
    void RecomputeBounds();
    // Whether a unit can pass the group on that side over walkable cells;
    // step (+1 or -1) is the sign of its main direction. A start point off
    // the board raises the null failure.
    bool HasClearanceBelow(int32_t step, float x);
    bool HasClearanceAbove(int32_t step, float x);
    bool HasClearanceLeft(int32_t step, float y);
    bool HasClearanceRight(int32_t step, float y);

    System::Collections::Generic::Dictionary<int32_t, CrowdMember*>* members;
    TavroEngine::Vector2 center;
    TavroEngine::Vector2 min; // of the members' positions
    TavroEngine::Vector2 max;
    TavroEngine::Vector2 rectMin; // min and max widened by the margin
    TavroEngine::Vector2 rectMax;
    TavroEngine::Vector2 size;
};

// One reported position, 20 bytes.
struct CrowdReport
{
    float radius; // stored, never read
    float x;
    float y;
    int32_t row; // y / tile height, truncated
    int32_t col; // x / tile width, truncated
};
static_assert(sizeof(CrowdReport) == 20);

class CrowdMap final : public pravik::Object
{
    PRAVIK_OBJECT(CrowdMap, pravik::Object)
public:
    static constexpr int32_t kReportCapacity = 512;

    // At each stage start: both halves empty, writing into half 0.
    static void Reset();
    static int32_t Join(float x, float y);
    // An id that is not registered does nothing.
    static void Leave(int32_t id);
    // The first group whose rectangle holds the point strictly inside.
    static CrowdGroup* FindGroupAt(float x, float y);
    static void ReportPosition(float radius, float x, float y);
    // Once a frame: what was reported becomes readable, the other half is
    // written from empty.
    static void SwapBuffers();
    // The normalised pull toward the reports of the previous frame that lie
    // within two cells and a 0.15 box; the caller steers the other way.
    static TavroEngine::Vector2 SeparationAt(float x, float y);

    // Read by the tests and the benchmark.
    static int32_t ReadCount() { return s_ReportCounts[s_ReadIndex]; }
    static System::Collections::Generic::List<CrowdGroup*>* Groups();

private:
    static System::Collections::Generic::List<CrowdGroup*>* s_Groups;
    static System::Collections::Generic::Dictionary<int32_t, CrowdMember*>* s_Members;
    static int32_t s_WriteIndex;
    static int32_t s_ReadIndex;
    static CrowdReport s_Reports[2][kReportCapacity];
    static int32_t s_ReportCounts[2];
    static bool s_OverflowReported; // a frame's reports went past the capacity since the last Reset
    // The readable half's reports in order of row, then x (then report),
    // made at the first separation after a swap so that a query looks only
    // at the reports of its three rows within its box's width.
    struct CellEntry
    {
        int64_t row;
        float x, y;
        int32_t report;
    };
    static CellEntry s_ByCell[kReportCapacity];
    static int32_t s_ByCellCount;
    static bool s_ByCellStale;
    // Where each row's reports begin in s_ByCell, for rows s_FirstRow up to
    // s_FirstRow + s_RowCount - 1 (and one past the last); no rows where the
    // reports spread over more than kMostRows (then a query searches them
    // all).
    static constexpr int32_t kMostRows = 256;
    static int32_t s_RowStarts[kMostRows + 1];
    static int64_t s_FirstRow;
    static int32_t s_RowCount;
    static void SortReadHalfByCell();
};

} // namespace game
