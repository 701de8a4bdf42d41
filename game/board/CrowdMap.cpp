/*
 * Keeps two separate pictures of the crowd in static state. Held units enter through Join and go
 * through Leave, and each change reshapes a group's rectangle, which FindGroupAt and the clearance
 * checks read. Moving units report into the write half, SwapBuffers makes that half readable, and
 * the first SeparationAt after a swap sorts it into a row index that later queries reuse. Reports
 * therefore have to be in before the swap, and queries see them only after it.
 */
#include "game/board/CrowdMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/String.h"

namespace game
{

using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;
using TavroEngine::Vector2;

// Reset leaves this counter alone, so an id kept from an earlier stage matches no new member and
// Leave ignores it.
int32_t CrowdMember::s_NextId = 0;

List<CrowdGroup*>* CrowdMap::s_Groups = nullptr;
Dictionary<int32_t, CrowdMember*>* CrowdMap::s_Members = nullptr;
// The two indices start apart and are flipped together, so the half being written is never the
// half being read.
int32_t CrowdMap::s_WriteIndex = 0;
int32_t CrowdMap::s_ReadIndex = 1;
CrowdReport CrowdMap::s_Reports[2][CrowdMap::kReportCapacity];
int32_t CrowdMap::s_ReportCounts[2] = {0, 0};
bool CrowdMap::s_OverflowReported = false;
CrowdMap::CellEntry CrowdMap::s_ByCell[CrowdMap::kReportCapacity];
int32_t CrowdMap::s_ByCellCount = 0;
bool CrowdMap::s_ByCellStale = true;
int32_t CrowdMap::s_RowStarts[CrowdMap::kMostRows + 1];
int64_t CrowdMap::s_FirstRow = 0;
int32_t CrowdMap::s_RowCount = 0;

namespace
{
constexpr float kCrowdMapTileWidth = FieldManager::kCellWidth;
constexpr float kCrowdMapTileHeight = FieldManager::kCellHeight;
constexpr float kSeparationBox = 0.15f;
// Lower limit of the divisor in SeparationAt, so a report exactly at the query point gives 0 /
// 0.05 and not 0 / 0.
constexpr float kSeparationFloor = 0.05f;
// A value of 2 takes in the diagonal neighbour (1 + 1), so one row to either side of the query's
// is enough to search.
constexpr int32_t kSeparationCells = 2; // squared cell distance

Tile* StartTile(float x, float y)
{
    FieldManager* board = pravik::NotNull(FieldManager::Instance);
    return pravik::NotNull(board->GetTileAtPosition(x, y));
}

bool Walkable(int32_t row, int32_t col)
{
    FieldManager* board = FieldManager::Instance;
    if (!board->IsInsideGrid(row, col))
        return false;
    Tile* tile = board->GetTile(row, col);
    return tile != nullptr && tile->IsBlocked(false);
}

// Walks from the start cell one cell at a time while the cell ahead and the
// one beside it on the unit's side are both walkable, adding a cell's extent
// to the clearance each time.
bool Clear(Tile* start, float clearance, int32_t rowStep, int32_t colStep, int32_t sideRow, int32_t sideCol,
           float extent)
{
    int32_t row = start->row;
    int32_t col = start->col;
    while (Walkable(row + rowStep + sideRow, col + colStep + sideCol) &&
           Walkable(row + rowStep, col + colStep))
    {
        clearance += extent;
        row += rowStep;
        col += colStep;
    }
    // The gap inside the start cell may be enough without any step. A gap of 0.04 alone fails
    // against 0.1, but one passed cell with an extent of 0.5 makes it 0.54.
    return clearance > CrowdGroup::kClearance;
}
} // namespace

void CrowdGroup::Ctor()
{
    members = pravik::New<Dictionary<int32_t, CrowdMember*>>();
}

bool CrowdGroup::ContainsNear(float x, float y)
{
    for (auto pair : *members)
    {
        float dx = pair.value->position.x - x;
        float dy = pair.value->position.y - y;
        // Squares are compared to spare the root. Offsets of 0.1 and 0.1 give 0.02 and count as
        // near; 0.15 and 0.15 give 0.045 and do not. Exactly 0.2 away is not near.
        if (dx * dx + dy * dy < kNearSquared)
            return true;
    }
    return false;
}

// Rebuilds the box from all members, because a leaving member may have been the one that set an
// edge. Members at x 1.0 and 1.4 give a rectangle from 0.65 to 1.75, centre 1.2 and width 1.1.
// With no members the inverted start values would remain, so callers make sure that there is one.
void CrowdGroup::RecomputeBounds()
{
    min = Vector2(FLT_MAX, FLT_MAX);
    max = Vector2(-FLT_MAX, -FLT_MAX);
    for (auto pair : *members)
    {
        Vector2 p = pair.value->position;
        min = Vector2(std::fmin(min.x, p.x), std::fmin(min.y, p.y));
        max = Vector2(std::fmax(max.x, p.x), std::fmax(max.y, p.y));
    }
    rectMin = min - Vector2(kMargin, kMargin);
    rectMax = max + Vector2(kMargin, kMargin);
    center = (rectMin + rectMax) * 0.5f;
    size = rectMax - rectMin;
}

// Measures from the members' lowest position, not from the widened rectangle, down to the lower
// border of the tile at x. Clear then goes on row by row downward, with step choosing the
// neighbouring column that is tested along with each cell. The other three checks mirror this.
bool CrowdGroup::HasClearanceBelow(int32_t step, float x)
{
    Tile* t = StartTile(x, min.y);
    float c = min.y - (t->get_Y() - 0.5f * kCrowdMapTileHeight);
    return Clear(t, c, -1, 0, 0, step, kCrowdMapTileHeight);
}

bool CrowdGroup::HasClearanceAbove(int32_t step, float x)
{
    Tile* t = StartTile(x, max.y);
    float c = (t->get_Y() + 0.5f * kCrowdMapTileHeight) - max.y;
    return Clear(t, c, 1, 0, 0, step, kCrowdMapTileHeight);
}

// Here the walk goes along the columns, so step picks the neighbouring row instead.
bool CrowdGroup::HasClearanceLeft(int32_t step, float y)
{
    Tile* t = StartTile(min.x, y);
    float c = min.x - (t->get_X() - 0.5f * kCrowdMapTileWidth);
    return Clear(t, c, 0, -1, step, 0, kCrowdMapTileWidth);
}

bool CrowdGroup::HasClearanceRight(int32_t step, float y)
{
    Tile* t = StartTile(max.x, y);
    float c = (t->get_X() + 0.5f * kCrowdMapTileWidth) - max.x;
    return Clear(t, c, 0, 1, step, 0, kCrowdMapTileWidth);
}

List<CrowdGroup*>* CrowdMap::Groups()
{
    // Creates both containers together. Code that uses s_Members calls this first, since nothing
    // else allocates it.
    if (s_Groups == nullptr)
    {
        s_Groups = pravik::New<List<CrowdGroup*>>();
        s_Members = pravik::New<Dictionary<int32_t, CrowdMember*>>();
    }
    return s_Groups;
}

void CrowdMap::Reset()
{
    // Only the counts are cleared: records past a half's count are not read, so the old ones can
    // stay in the arrays.
    s_WriteIndex = 0;
    s_ReadIndex = 1;
    s_ReportCounts[0] = 0;
    s_ReportCounts[1] = 0;
    s_ByCellStale = true;
    s_OverflowReported = false;
    Groups()->Clear();
    s_Members->Clear();
}

int32_t CrowdMap::Join(float x, float y)
{
    List<CrowdGroup*>* groups = Groups();
    auto* member = pravik::New<CrowdMember>();
    member->id = CrowdMember::s_NextId++;
    member->position = Vector2(x, y);
    s_Members->Add(member->id, member);

    CrowdGroup* group = nullptr;
    // The first group with a near member takes the newcomer. A point near two groups joins just
    // the earlier one and the two are not merged, so their rectangles may overlap.
    for (int32_t i = 0; i < groups->get_Count() && group == nullptr; ++i)
    {
        if (groups->get_Item(i)->ContainsNear(x, y))
            group = groups->get_Item(i);
    }
    if (group == nullptr)
    {
        group = pravik::New<CrowdGroup>();
        groups->Add(group);
    }
    group->members->Add(member->id, member);
    member->group = group;
    // Has to follow the insertion, as the bounds are taken from the member table. For a new group
    // this is also what first sets them.
    group->RecomputeBounds();
    return member->id;
}

void CrowdMap::Leave(int32_t id)
{
    Groups();
    CrowdMember* member = nullptr;
    if (!s_Members->TryGetValue(id, &member))
        return;
    CrowdGroup* group = member->group;
    group->members->Remove(id);
    // An emptied group is dropped rather than recomputed, which keeps every listed group's bounds
    // backed by at least one member.
    if (group->members->get_Count() > 0)
        group->RecomputeBounds();
    else
        s_Groups->Remove(group);
    s_Members->Remove(id);
}

CrowdGroup* CrowdMap::FindGroupAt(float x, float y)
{
    List<CrowdGroup*>* groups = Groups();
    for (int32_t i = 0; i < groups->get_Count(); ++i)
    {
        CrowdGroup* g = groups->get_Item(i);
        if (g->rectMin.x < x && x < g->rectMax.x && g->rectMin.y < y && y < g->rectMax.y)
            return g;
    }
    return nullptr;
}

void CrowdMap::ReportPosition(float radius, float x, float y)
{
    // A reference into the array, so the increment at the end updates the stored count of the
    // write half.
    int32_t& count = s_ReportCounts[s_WriteIndex];
    if (count >= kReportCapacity)
    {
        // Said once a stage, at the first report past the end: a crowd that
        // overflows does so frame after frame, and an error with its stack
        // trace every frame would flood the log and cost more than the crowd.
        if (!s_OverflowReported)
            TavroEngine::Debug::LogError(System::String::New(
                "CrowdMap: more than 512 positions reported in one frame; the extra reports are dropped."));
        s_OverflowReported = true;
        return;
    }
    // The casts truncate toward zero, so row 0 also takes y values just below 0. SeparationAt
    // converts its query the same way, and the two must stay alike for the row search to hold.
    s_Reports[s_WriteIndex][count] =
        CrowdReport{radius, x, y, int32_t(y / kCrowdMapTileHeight), int32_t(x / kCrowdMapTileWidth)};
    ++count;
}

void CrowdMap::SwapBuffers()
{
    s_WriteIndex = s_WriteIndex == 0 ? 1 : 0;
    s_ReadIndex = s_ReadIndex == 0 ? 1 : 0;
    // The half that was readable until now holds older reports. Emptying it here keeps them from
    // mixing with the coming frame's, and a frame without reports leaves an empty half to read
    // after the next swap.
    s_ReportCounts[s_WriteIndex] = 0;
    s_ByCellStale = true;
}

void CrowdMap::SortReadHalfByCell()
{
    const CrowdReport* half = s_Reports[s_ReadIndex];
    const int32_t count = s_ReportCounts[s_ReadIndex];
    int32_t kept = 0;
    // A report off the number line is never inside anyone's box.
    for (int32_t i = 0; i < count; ++i)
        if (!std::isnan(half[i].x) && !std::isnan(half[i].y))
            s_ByCell[kept++] = CellEntry{half[i].row, half[i].x, half[i].y, i};
    // Leaving out NaN above also keeps this a valid ordering for std::sort, because NaN compares
    // false with everything. The report index settles ties between equal positions, so the result
    // is fully determined.
    std::sort(s_ByCell, s_ByCell + kept,
              [](const CellEntry& a, const CellEntry& b) {
                  return a.row != b.row ? a.row < b.row : a.x != b.x ? a.x < b.x : a.report < b.report;
              });
    s_ByCellCount = kept;
    s_ByCellStale = false;
    s_RowCount = 0;
    // Leaves s_RowCount at 0, which tells SeparationAt to search the whole sorted array. Rows 3 to
    // 258 still fit the table (256 rows), rows 3 to 259 do not. The 64-bit rows keep the
    // subtraction from overflowing for far-off positions.
    if (kept == 0 || s_ByCell[kept - 1].row - s_ByCell[0].row >= kMostRows)
        return;
    s_FirstRow = s_ByCell[0].row;
    s_RowCount = int32_t(s_ByCell[kept - 1].row - s_FirstRow) + 1;
    // Reports in rows 4, 4 and 6 give the starts 0, 2, 2 and the end 3: row 5 begins and ends at
    // 2, so it reads as empty.
    int32_t at = 0;
    for (int32_t row = 0; row < s_RowCount; ++row)
    {
        s_RowStarts[row] = at;
        while (at < kept && s_ByCell[at].row == s_FirstRow + row)
            ++at;
    }
    s_RowStarts[s_RowCount] = kept;
}

Vector2 CrowdMap::SeparationAt(float x, float y)
{
    const int32_t qRow = int32_t(y / kCrowdMapTileHeight);
    if (s_ByCellStale)
        SortReadHalfByCell();
    // Only the reports of the rows beside the query's can pass the box (it is
    // lower than a row), and along a row, sorted by x, those within the box's
    // width lie together, since r.x - x grows with r.x. They are summed in
    // report order, as a pass over every report would sum them.
    static_assert(kSeparationBox < kCrowdMapTileWidth && kSeparationBox < kCrowdMapTileHeight &&
                  kSeparationCells == 2);
    const CellEntry* begin = s_ByCell;
    const CellEntry* end = s_ByCell + s_ByCellCount;
    // Sized for the case where every kept report lies in the box. The pointers stay good
    // throughout the query, as s_ByCell is only rewritten by the sort above.
    const CellEntry* inside[kReportCapacity];
    int32_t found = 0;
    for (int64_t row = int64_t(qRow) - 1; row <= int64_t(qRow) + 1; ++row)
    {
        // With the rows' starts, the search is over one row.
        if (s_RowCount > 0)
        {
            if (row < s_FirstRow || row >= s_FirstRow + s_RowCount)
                continue;
            begin = s_ByCell + s_RowStarts[row - s_FirstRow];
            end = s_ByCell + s_RowStarts[row - s_FirstRow + 1];
        }
        // Binary search for the first entry of this row inside the box's left edge. Entries of
        // earlier rows and those too far left all sort to the front, which is the partition the
        // search relies on. If the row has no such entry, it lands on a later row or on end and
        // the loop below does not run.
        const CellEntry* at = std::partition_point(
            begin, end,
            [row, x](const CellEntry& entry)
            { return entry.row < row || (entry.row == row && !(entry.x - x > -kSeparationBox)); });
        for (; at != end && at->row == row && at->x - x < kSeparationBox; ++at)
            if (std::fabs(at->x - x) < kSeparationBox && std::fabs(at->y - y) < kSeparationBox)
            {
                // Kept in report order as they come: there are seldom more
                // than a handful.
                int32_t slot = found++;
                for (; slot > 0 && inside[slot - 1]->report > at->report; --slot)
                    inside[slot] = inside[slot - 1];
                inside[slot] = at;
            }
        // Without the row table the next row's search can start here, since later rows sort behind
        // this one. With the table, begin is set anew for each row.
        begin = at;
    }
    float vx = 0.0f;
    float vy = 0.0f;
    for (int32_t n = 0; n < found; ++n)
    {
        float dx = inside[n]->x - x;
        float dy = inside[n]->y - y;
        // Dividing by |dx| + |dy| gives near and far neighbours equal weight: offsets 0.06 and
        // 0.02 add 0.75 and 0.25. Under a sum of 0.05 the floor takes over and the share shrinks
        // toward zero, so an almost coincident report cannot dominate the direction.
        float t = std::fmax(std::fabs(dx) + std::fabs(dy), kSeparationFloor);
        vx += dx / t;
        vy += dy / t;
    }
    return Vector2(vx, vy).get_normalized();
}

namespace
{
pravik::FieldInfo kMemberFields[] = {
    PRAVIK_FIELD(CrowdMember, id, pravik::kFieldPublic),
    PRAVIK_FIELD(CrowdMember, position, pravik::kFieldPublic),
    PRAVIK_FIELD(CrowdMember, group, pravik::kFieldPublic),
};
pravik::MethodInfo kMemberMethods[] = {
    PRAVIK_CTOR(CrowdMember, kPublicMethod),
    PRAVIK_METHOD(CrowdMember, Touch, kPublicMethod),
};
pravik::FieldInfo kGroupFields[] = {
    PRAVIK_FIELD(CrowdGroup, members, pravik::kFieldPublic),
    PRAVIK_FIELD(CrowdGroup, center, pravik::kFieldPublic),
    PRAVIK_FIELD(CrowdGroup, min, pravik::kFieldPublic),
    PRAVIK_FIELD(CrowdGroup, max, pravik::kFieldPublic),
    PRAVIK_FIELD(CrowdGroup, rectMin, pravik::kFieldPublic),
    PRAVIK_FIELD(CrowdGroup, rectMax, pravik::kFieldPublic),
    PRAVIK_FIELD(CrowdGroup, size, pravik::kFieldPublic),
};
pravik::MethodInfo kGroupMethods[] = {
    PRAVIK_CTOR(CrowdGroup, kPublicMethod),
    PRAVIK_METHOD(CrowdGroup, ContainsNear, kPublicMethod),
    PRAVIK_METHOD(CrowdGroup, RecomputeBounds, kPublicMethod),
    PRAVIK_METHOD(CrowdGroup, HasClearanceBelow, kPublicMethod),
    PRAVIK_METHOD(CrowdGroup, HasClearanceAbove, kPublicMethod),
    PRAVIK_METHOD(CrowdGroup, HasClearanceLeft, kPublicMethod),
    PRAVIK_METHOD(CrowdGroup, HasClearanceRight, kPublicMethod),
};
// Groups, ReadCount and the sort are not listed, and CrowdMap's definition below has no field
// table, so its static state does not appear in the metadata.
pravik::MethodInfo kMapMethods[] = {
    PRAVIK_METHOD(CrowdMap, Reset, kStaticMethod),
    PRAVIK_METHOD(CrowdMap, Join, kStaticMethod),
    PRAVIK_METHOD(CrowdMap, Leave, kStaticMethod),
    PRAVIK_METHOD(CrowdMap, FindGroupAt, kStaticMethod),
    PRAVIK_METHOD(CrowdMap, ReportPosition, kStaticMethod),
    PRAVIK_METHOD(CrowdMap, SwapBuffers, kStaticMethod),
    PRAVIK_METHOD(CrowdMap, SeparationAt, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(CrowdMember, {.image = kGameImage,
                                  .name = "CrowdMember",
                                  .fields = kMemberFields,
                                  .methods = kMemberMethods});
PRAVIK_DEFINE_CLASS(CrowdGroup, {.image = kGameImage,
                                 .name = "CrowdGroup",
                                 .fields = kGroupFields,
                                 .methods = kGroupMethods});
PRAVIK_DEFINE_CLASS(CrowdMap, {.image = kGameImage, .name = "CrowdMap", .methods = kMapMethods});

} // namespace game
