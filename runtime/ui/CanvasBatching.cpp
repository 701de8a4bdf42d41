/*
 * Turns a canvas's render instructions into sorted batches and the items its geometry is filled
 * from. ConvertInstructions flattens instructions into one record per sub-mesh and drops those
 * that draw nothing. AssignDepths then gives records depths by a grid of screen cells, so that
 * records which overlap keep their order, and sorts them by depth, material and texture.
 * BuildBatches walks the sorted records once, joining neighbours into sub-batches of one draw
 * state and sub-batches into batches of one material. The steps must run in that order, since
 * batching looks at adjacent records only. Nested canvases and records that are not flat act as
 * barriers in the depth order.
 */
#include "runtime/ui/CanvasBatching.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasInstructionList.h"

namespace UI
{
namespace
{
// Vertex limit for joining records into one sub-batch, whose indices are two bytes wide and so
// cannot address more. It does not stop a single larger record, which gets a sub-batch to itself.
constexpr uint32_t kMaxSubBatchVertices = 65535;
constexpr float kClipTolerance = 1e-6f;

// Property ids shared by every canvas. FillSheet reads them, so InitializeCanvasPropertyNames has
// to have run first; BuildBatches calls it before anything else.
int32_t g_MainTex = FastPropertyName::kNotInitialized;
int32_t g_TextureSampleAdd = FastPropertyName::kNotInitialized;
int32_t g_UseClipRect = FastPropertyName::kNotInitialized;
int32_t g_ClipRect = FastPropertyName::kNotInitialized;

// Compares each component on its own with an absolute tolerance, so rects that differ by rounding
// alone still batch together. A NaN component makes the rects differ.
bool ClipRectsMatch(const Rectf& a, const Rectf& b)
{
    return std::fabs(a.x - b.x) <= kClipTolerance && std::fabs(a.y - b.y) <= kClipTolerance &&
           std::fabs(a.width - b.width) <= kClipTolerance && std::fabs(a.height - b.height) <= kClipTolerance;
}

// The clip rects count only when both records clip; a rect left over in a record that does not
// clip must not split a batch. Both the depth search and the batching rely on this test, so a
// state added to FillSheet must be compared here too.
bool SameDrawState(const RenderRecord& a, const RenderRecord& b)
{
    return a.materialID == b.materialID && a.rectClipping == b.rectClipping && a.textureID == b.textureID &&
           a.alphaOnly == b.alphaOnly && (!a.rectClipping || ClipRectsMatch(a.clipRect, b.clipRect));
}

// One cell's entries in groups of four, each overlap lane of the four side
// by side, so that one compare tests a lane of four entries. Lanes past the
// cell's last entry hold +inf minima, which no record overlaps (strictly).
struct DepthCellGroup
{
    // Stored by lane first, so that four floats in a row belong to four different entries and load
    // as one vector.
    float overlapMin[4][4]; // [lane][entry]
    int32_t record[4];
    int32_t depth[4]; // relative to the grid's base
};

// Bits of the group's entries the record overlaps: strict on every side, so
// records that only touch do not overlap, and a NaN lane overlaps nothing.
#if defined(__SSE2__)
struct OverlapProbe
{
    __m128 lane[4];

    explicit OverlapProbe(const RenderRecord& record)
    {
        for (int k = 0; k < 4; ++k)
            lane[k] = _mm_set1_ps(record.overlapMax[k]);
    }
    // Bit e is set when entry e passes in all four lanes. If entries 0 and 2 overlap, the result
    // is binary 0101, or 5.
    int Overlapping(const DepthCellGroup& group) const
    {
        const __m128 x = _mm_cmpgt_ps(lane[0], _mm_loadu_ps(group.overlapMin[0]));
        const __m128 y = _mm_cmpgt_ps(lane[1], _mm_loadu_ps(group.overlapMin[1]));
        const __m128 negativeX = _mm_cmpgt_ps(lane[2], _mm_loadu_ps(group.overlapMin[2]));
        const __m128 negativeY = _mm_cmpgt_ps(lane[3], _mm_loadu_ps(group.overlapMin[3]));
        return _mm_movemask_ps(_mm_and_ps(_mm_and_ps(x, y), _mm_and_ps(negativeX, negativeY)));
    }
};
#else
struct OverlapProbe
{
    float lane[4];

    explicit OverlapProbe(const RenderRecord& record)
    {
        std::copy(record.overlapMax, record.overlapMax + 4, lane);
    }
    // Gives the same bits as the SSE2 version: a plain greater-than in each lane, false for NaN.
    int Overlapping(const DepthCellGroup& group) const
    {
        int bits = 0;
        for (int e = 0; e < 4; ++e)
            if (lane[0] > group.overlapMin[0][e] && lane[1] > group.overlapMin[1][e] &&
                lane[2] > group.overlapMin[2][e] && lane[3] > group.overlapMin[3][e])
                bits |= 1 << e;
        return bits;
    }
};
#endif

using CellKey = std::pair<int32_t, int32_t>;
// The flat records entered so far in one grid cell. The count is of entries, not groups: nine
// entries fill two groups and one lane of a third.
struct DepthCell
{
    dynamic_array<DepthCellGroup> groups{kMemTempJobAlloc};
    int32_t count = 0;

    bool Empty() const { return count == 0; }
    void Clear()
    {
        groups.clear();
        count = 0;
    }
    void Add(int32_t record, int32_t depth, const float overlapMin[4])
    {
        // The low two bits of the count give the lane. With four entries present the count is 4,
        // the lane is 0 and a new group is begun.
        const int lane = count & 3;
        if (lane == 0)
        {
            DepthCellGroup& fresh = groups.emplace_back();
            // Unused lanes must start at infinity, because Overlapping always tests all four;
            // zeros there would report entries that do not exist.
            constexpr float kInfinity = std::numeric_limits<float>::infinity();
            for (auto& row : fresh.overlapMin)
                std::fill(row, row + 4, kInfinity);
            std::fill(fresh.record, fresh.record + 4, 0);
            std::fill(fresh.depth, fresh.depth + 4, 0);
        }
        DepthCellGroup& group = groups.back();
        for (int k = 0; k < 4; ++k)
            group.overlapMin[k][lane] = overlapMin[k];
        group.record[lane] = record;
        group.depth[lane] = depth;
        ++count;
    }
};
using SparseCells = std::map<CellKey, DepthCell, std::less<CellKey>,
                             LabelAllocator<std::pair<const CellKey, DepthCell>, kMemTempJobAlloc>>;

// The grid's cells: one array over the records' cell range when that range
// is not much larger than the record count, else a map of the cells in use.
class DepthGrid
{
public:
    // Takes the span as min x, max x, min y, max y, all inclusive. For 2000 records the array is
    // used up to 8000 cells, for 100 records up to 4096. The array is never resized afterwards,
    // which keeps the pointers in m_Touched valid.
    DepthGrid(const int32_t span[4], int count)
    {
        // Worked out in 64 bits: CellRange bounds cells to a billion either way, so neither a side
        // nor their product overflows. When no record entered the grid the span is still inverted,
        // the width is negative and the map is used.
        const int64_t width = int64_t(span[1]) - span[0] + 1;
        const int64_t height = int64_t(span[3]) - span[2] + 1;
        if (width > 0 && height > 0 && width * height <= std::max<int64_t>(4096, 4 * int64_t(count)))
        {
            m_MinX = span[0];
            m_MinY = span[2];
            m_Width = int32_t(width);
            m_Height = int32_t(height);
            m_Dense.resize_initialized(uint64_t(width * height));
        }
    }
    // Returns null for a cell with no entries in both layouts, so callers need not know which one
    // is in use.
    DepthCell* Find(int32_t x, int32_t y)
    {
        if (m_Width > 0)
        {
            DepthCell* cell = DenseCell(x, y);
            return cell != nullptr && !cell->Empty() ? cell : nullptr;
        }
        auto found = m_Sparse.find(CellKey(x, y));
        return found != m_Sparse.end() ? &found->second : nullptr;
    }
    // The caller must add an entry to the returned cell before asking for it again; an array cell
    // still empty would be listed in m_Touched twice.
    DepthCell& Get(int32_t x, int32_t y)
    {
        if (m_Width > 0)
            if (DepthCell* cell = DenseCell(x, y))
            {
                if (cell->Empty())
                    m_Touched.push_back(cell);
                return *cell;
            }
        return m_Sparse[CellKey(x, y)];
    }
    // Resets just the array cells that were written, so that a canvas with many barriers does not
    // pay for the whole array at each of them.
    void Clear()
    {
        for (DepthCell* cell : m_Touched)
            cell->Clear();
        m_Touched.clear();
        m_Sparse.clear();
    }

private:
    DepthCell* DenseCell(int32_t x, int32_t y)
    {
        const int64_t column = int64_t(x) - m_MinX, row = int64_t(y) - m_MinY;
        if (column < 0 || row < 0 || column >= m_Width || row >= m_Height)
            return nullptr;
        return &m_Dense[uint64_t(row * m_Width + column)];
    }

    // A width of zero means that the map holds the cells.
    int32_t m_MinX = 0, m_MinY = 0, m_Width = 0, m_Height = 0;
    dynamic_array<DepthCell> m_Dense{kMemTempJobAlloc};
    dynamic_array<DepthCell*> m_Touched{kMemTempJobAlloc};
    SparseCells m_Sparse;
};

// The cell range a record covers, or false when its bounds are not finite.
bool CellRange(const RenderRecord& record, float cell, int32_t range[4])
{
    const MinMaxAABB& b = record.worldBounds;
    // The last cell is the ceiling less one, so a maximum lying on a cell edge does not enter the
    // next cell. With cells of 10, bounds from 10 to 30 cover cells 1 and 2. Bounds of no width on
    // an edge give a last cell below the first, and the loops over the range then visit nothing.
    const float values[4] = {std::floor(b.m_Min.x / cell), std::ceil(b.m_Max.x / cell) - 1.0f,
                             std::floor(b.m_Min.y / cell), std::ceil(b.m_Max.y / cell) - 1.0f};
    // Bounds this far out are refused as well, which keeps the conversion to int32_t in range.
    constexpr float kLimit = 1e9f;
    for (int i = 0; i < 4; ++i)
    {
        if (!std::isfinite(values[i]) || std::fabs(values[i]) > kLimit)
            return false;
        range[i] = int32_t(values[i]);
    }
    return true;
}

// A sub-mesh whose ranges leave its mesh data would read past it.
bool SubMeshInsideMesh(const SubMesh& subMesh, const SharedMeshData& mesh)
{
    // The sums are made in 64 bits, as a 32-bit sum could wrap and pass the test. Indices take two
    // bytes: a first byte of 12 with 6 indices ends at index 12, and an odd first byte is refused.
    const uint64_t vertexEnd = uint64_t(subMesh.firstVertex) + subMesh.vertexCount;
    const uint64_t indexEnd = uint64_t(subMesh.firstByte / 2) + subMesh.indexCount;
    return subMesh.firstByte % 2 == 0 && vertexEnd <= mesh.vertexData.GetVertexCount() &&
           indexEnd <= mesh.GetIndexCount();
}

// Whether materials are live, asked of the object map under its mutex, which
// every insertion and removal of the map takes (the main thread goes on while
// the conversion runs). The mutex is held for a lookup alone, so that the
// blocks of one canvas convert side by side; the last few answers are kept,
// as elements of two or three materials often alternate.
class LiveMaterials
{
public:
    bool IsLive(int32_t materialID)
    {
        // Zero also marks an unused slot in m_IDs, so it has to be answered before the search.
        if (materialID == 0)
            return false;
        for (int k = 0; k < kKept; ++k)
            if (m_IDs[k] == materialID)
                return m_Live[k];
        bool live;
        {
            ObjectMapLock lock;
            live = FindLiveObjectByInstanceID(materialID) != nullptr;
        }
        // The slots are reused in turn, the oldest answer going first. An answer lasts as long as
        // this object, which is one ConvertInstructions call.
        m_IDs[m_Next] = materialID;
        m_Live[m_Next] = live;
        m_Next = (m_Next + 1) % kKept;
        return live;
    }

private:
    static constexpr int kKept = 4;
    int32_t m_IDs[kKept] = {};
    bool m_Live[kKept] = {};
    int m_Next = 0;
};

// Depth must come first, as it carries the drawing order; material and texture then bring
// batchable records of one depth together. The index decides between records otherwise equal,
// since std::sort does not keep their order.
bool RecordBefore(const RenderRecord& a, const RenderRecord& b)
{
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.materialID != b.materialID)
        return a.materialID < b.materialID;
    if (a.textureID != b.textureID)
        return a.textureID < b.textureID;
    return a.index < b.index;
}

// Records are large: their order is sorted as positions, then they move once.
// Elements of one material mostly come sorted already.
void SortRecords(RenderRecord* records, int count)
{
    if (std::is_sorted(records, records + count, &RecordBefore))
        return;
    dynamic_array<int32_t> order(kMemTempJobAlloc);
    order.resize_uninitialized(uint64_t(count));
    for (int i = 0; i < count; ++i)
        order[uint64_t(i)] = i;
    std::sort(order.begin(), order.end(),
              [records](int32_t a, int32_t b) { return RecordBefore(records[a], records[b]); });
    dynamic_array<RenderRecord> sorted(kMemTempJobAlloc);
    sorted.reserve(uint64_t(count));
    for (int32_t from : order)
        sorted.push_back(records[from]);
    std::copy(sorted.begin(), sorted.end(), records);
}

// Clears the sheet first because sub-batch slots and their sheets are reused from one build to the
// next. One sheet serves the whole sub-batch, so it may be filled from the first record alone.
void FillSheet(ShaderPropertySheet& sheet, const RenderRecord& record)
{
    sheet.Clear(true);
    sheet.ReserveProperties(4);
    sheet.SetTextureIDWithTexelSize(g_MainTex, TextureID(record.textureID), int(record.textureSize[0]),
                                    int(record.textureSize[1]), record.texelSize[0], record.texelSize[1]);
    sheet.SetVector(g_TextureSampleAdd,
                    record.alphaOnly ? Vector4f(1.0f, 1.0f, 1.0f, 0.0f) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f),
                    false);
    sheet.SetFloat(g_UseClipRect, false, record.rectClipping ? 1.0f : 0.0f);
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const Rectf& clip = record.clipRect;
    // The rect is passed as its two corners: x 10, y 20, width 100, height 50 becomes (10, 20,
    // 110, 70). Without clipping the corners are infinite, so every point lies inside.
    sheet.SetVector(g_ClipRect,
                    record.rectClipping ? Vector4f(clip.x, clip.y, clip.x + clip.width, clip.y + clip.height)
                                        : Vector4f(-kInfinity, -kInfinity, kInfinity, kInfinity),
                    false);
}
} // namespace

void InitializeCanvasPropertyNames()
{
    // The first id stands for all four, so repeated calls return at once.
    if (g_MainTex != FastPropertyName::kNotInitialized)
        return;
    FastPropertyName::Init(g_MainTex, "_MainTex");
    FastPropertyName::Init(g_TextureSampleAdd, "_TextureSampleAdd");
    FastPropertyName::Init(g_UseClipRect, "_UseClipRect");
    FastPropertyName::Init(g_ClipRect, "_ClipRect");
}

// Looks for a nested canvas in the second record only; the caller must pass a first record that is
// not one.
bool RecordsBatchCompatible(const RenderRecord& first, const RenderRecord& other)
{
    return !other.nestedCanvas && SameDrawState(first, other);
}

// Converts one block of instructions. The output is filled from its start whatever the value of
// first, so each block needs its own stretch, with room for every sub-mesh the block could yield.
// The totals cover the kept records alone.
RecordTotals ConvertInstructions(const RenderInstruction* instructions, int first, int count, bool nonWorld,
                                 RenderRecord* out)
{
    RecordTotals totals;
    totals.bounds = EmptyCanvasBounds();
    LiveMaterials materials;
    for (int i = first; i < first + count; ++i)
    {
        const RenderInstruction& instruction = instructions[i];
        // At least one record is tried even with no sub-meshes, as a nested canvas needs a record
        // to hold its place. For an ordinary instruction that record has an empty sub-mesh and is
        // dropped below.
        const int records = std::clamp(instruction.subMeshCount, 1, kMaxCanvasSubMeshes);
        for (int k = 0; k < records; ++k)
        {
            // The slot is claimed only by the increment at the end of the loop; a dropped record
            // is overwritten by the next one.
            RenderRecord& record = out[totals.records];
            const bool inRange = k < instruction.subMeshCount;
            record.materialID = inRange ? instruction.materials[k] : 0;
            record.subMesh = inRange ? instruction.subMeshes[k] : SubMesh();
            record.textureID = instruction.textureID;
            record.texelSize[0] = instruction.texelSize[0];
            record.texelSize[1] = instruction.texelSize[1];
            record.textureSize[0] = instruction.textureSize[0];
            record.textureSize[1] = instruction.textureSize[1];
            record.meshData = instruction.meshData;
            record.matrix = instruction.matrix;
            std::copy(instruction.overlapMin, instruction.overlapMin + 4, record.overlapMin);
            std::copy(instruction.overlapMax, instruction.overlapMax + 4, record.overlapMax);
            record.worldBounds = instruction.worldBounds;
            record.color = instruction.color;
            record.alpha = instruction.alpha;
            record.clipRect = instruction.clipRect;
            record.alphaOnly = instruction.alphaOnly;
            record.rectClipping = instruction.rectClipping;
            record.nestedCanvas = instruction.nestedCanvas;
            record.flat = instruction.flat;
            record.cull = instruction.cull;
            record.depth = 0;

            bool visible = true;
            if (!record.nestedCanvas)
            {
                const MinMaxAABB& b = record.worldBounds;
                // Written as a negated less-than so that NaN bounds are dropped along with empty
                // ones. The alpha tests below are negated for the same reason.
                if (nonWorld && !(b.m_Min.x < b.m_Max.x && b.m_Min.y < b.m_Max.y))
                    visible = false;
                else if (record.meshData == nullptr || record.subMesh.vertexCount == 0 ||
                         record.subMesh.indexCount == 0 || record.cull || !(record.color.a > 0.0f) ||
                         !(record.alpha > 0.0f))
                    visible = false;
                else if (!SubMeshInsideMesh(record.subMesh, *record.meshData))
                {
                    visible = false;
                    ++totals.skipped;
                }
                else
                {
                    // Asked last, as it may take the object map's mutex; records failing the
                    // cheaper tests never get here.
                    visible = materials.IsLive(record.materialID);
                }
            }
            record.visible = visible;
            if (!visible)
                continue;
            if (!record.nestedCanvas)
            {
                // Each kept record holds its own reference on the mesh data, even when several
                // come from one instruction. Dropped records take none, so whoever releases them
                // must go by the kept records.
                record.meshData->AddRef();
                totals.vertices += int32_t(record.subMesh.vertexCount);
                totals.indices += int32_t(record.subMesh.indexCount);
                totals.bounds.m_Min = Min(totals.bounds.m_Min, record.worldBounds.m_Min);
                totals.bounds.m_Max = Max(totals.bounds.m_Max, record.worldBounds.m_Max);
            }
            else
            {
                record.meshData = nullptr;
            }
            ++totals.records;
        }
    }
    return totals;
}

// Gives each flat record the lowest depth that still draws it after what it covers, or the same
// depth as a covered record it can batch with. Records must arrive in drawing order, since each is
// compared only with those before it. They leave sorted, so positions held by the caller no longer
// match.
void AssignDepths(RenderRecord* records, int count, int32_t cellSize)
{
    const float cell = float(std::max(cellSize, 1));
    // Each grid record's cell range, found once (its divisions are dear).
    struct CoveredCells
    {
        int32_t range[4];
        bool covered;
    };
    dynamic_array<CoveredCells> cells(kMemTempJobAlloc);
    cells.resize_uninitialized(uint64_t(std::max(count, 0)));
    // Starts inverted, so that the first covered record sets all four limits.
    int32_t span[4] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (int i = 0; i < count; ++i)
    {
        CoveredCells& covers = cells[uint64_t(i)];
        covers.covered =
            records[i].flat && !records[i].nestedCanvas && CellRange(records[i], cell, covers.range);
        if (covers.covered)
        {
            span[0] = std::min(span[0], covers.range[0]);
            span[1] = std::max(span[1], covers.range[1]);
            span[2] = std::min(span[2], covers.range[2]);
            span[3] = std::max(span[3], covers.range[3]);
        }
    }
    DepthGrid grid(span, count);
    int32_t largest = 0;
    int32_t base = 0;
    bool inRun = false;
    int32_t runLast = 0;
    for (int i = 0; i < count; ++i)
    {
        RenderRecord& record = records[i];
        if (!record.flat || record.nestedCanvas)
        {
            // A barrier goes above everything so far, and further barriers in the run each add
            // one. After flat depths 0 and 1, two nested canvases get 2 and 3, and the next flat
            // record starts from base 4.
            record.depth = inRun ? runLast + 1 : largest + 1;
            runLast = record.depth;
            inRun = true;
            largest = std::max(largest, record.depth);
            continue;
        }
        if (inRun)
        {
            // Earlier entries can be forgotten, because the new base already lies above all of
            // them.
            grid.Clear();
            base = runLast + 1;
            inRun = false;
        }
        const CoveredCells& covers = cells[uint64_t(i)];
        const int32_t* range = covers.range;
        // Relative to the base. A record without a usable cell range stays at 0 and is not entered
        // in the grid.
        int32_t depth = 0;
        if (covers.covered)
        {
            const OverlapProbe probe(record);
            for (int32_t x = range[0]; x <= range[1]; ++x)
                for (int32_t y = range[2]; y <= range[3]; ++y)
                {
                    DepthCell* found = grid.Find(x, y);
                    if (found == nullptr)
                        continue;
                    int32_t deepest = -1;
                    bool compatible = true;
                    for (const DepthCellGroup& group : found->groups)
                    {
                        // Visits the set bits from the lowest up, clearing one each time: 0101
                        // gives lane 0, then lane 2.
                        for (int bits = probe.Overlapping(group); bits != 0; bits &= bits - 1)
                        {
                            const int lane = __builtin_ctz(unsigned(bits));
                            const int32_t entryDepth = group.depth[lane];
                            if (entryDepth > deepest)
                            {
                                // A deeper entry makes the verdict on shallower ones irrelevant,
                                // so compatibility starts afresh; the test below then judges this
                                // entry itself.
                                deepest = entryDepth;
                                compatible = true;
                            }
                            if (entryDepth == deepest)
                                compatible = compatible && SameDrawState(records[group.record[lane]], record);
                        }
                    }
                    if (deepest < 0)
                        continue;
                    // The record may share the deepest depth only if it matches every overlapped
                    // entry there. Over entries at depths 0 and 2 it gets 2 when it matches the
                    // one at 2, otherwise 3. The largest answer over all its cells wins.
                    depth = std::max(depth, compatible ? deepest : deepest + 1);
                }
            // Entered after all cells were searched, both because the depth is final only then and
            // so that the record does not meet itself.
            for (int32_t x = range[0]; x <= range[1]; ++x)
                for (int32_t y = range[2]; y <= range[3]; ++y)
                    grid.Get(x, y).Add(i, depth, record.overlapMin);
        }
        record.depth = depth + base;
        largest = std::max(largest, record.depth);
    }
    // Must wait until the loop is done, as the grid refers to records by their position.
    SortRecords(records, count);
}

// Needs records in the order AssignDepths leaves them. Item i always describes record i, nested
// canvases included, so the two arrays stay parallel. The sub-batch array is not cleared: its
// count says how many slots are in use, and the rest keep their sheets for later builds.
void BuildBatches(const RenderRecord* records, GeometryItem* items, int count, uint8_t canvasAlpha8,
                  bool linearColorSpace, BatchOutput& output)
{
    InitializeCanvasPropertyNames();
    dynamic_array<CanvasBatch>& batches = *output.batches;
    dynamic_array<SubBatch>& slots = *output.subBatches;
    batches.clear();
    output.subBatchCount = 0;
    output.bounds = EmptyCanvasBounds();
    const float canvasAlpha = float(canvasAlpha8) / 255.0f;
    uint32_t vertexCursor = 0, indexCursor = 0;
    int i = 0;
    while (i < count)
    {
        CanvasBatch batch;
        if (records[i].nestedCanvas)
        {
            batch.nestedCanvas = true;
            // Items may still hold values from an earlier build, so a nested canvas resets its own
            // to the default.
            items[i] = GeometryItem();
            ++i;
            batches.push_back(batch);
            continue;
        }
        batch.materialInstanceID = uint32_t(records[i].materialID);
        batch.firstSubBatch = uint32_t(output.subBatchCount);
        // A batch runs on while the material stays the same, across depths and changes of texture
        // or clipping, which only begin a new sub-batch. A nested canvas ends it.
        while (i < count && !records[i].nestedCanvas &&
               uint32_t(records[i].materialID) == batch.materialInstanceID)
        {
            if (uint64_t(output.subBatchCount) >= slots.size())
                slots.emplace_back();
            SubBatch& slot = slots[uint64_t(output.subBatchCount)];
            if (slot.sheet == nullptr)
                slot.sheet = TavroNew<ShaderPropertySheet>(kMemRenderer, kMemRenderer);
            // Every record is compared with this first one, not with its neighbour, so small clip
            // differences cannot add up along the sub-batch.
            const RenderRecord& first = records[i];
            FillSheet(*slot.sheet, first);
            DrawRange& range = slot.range;
            range = DrawRange();
            range.topology = kPrimitiveTriangles;
            // Two bytes an index: after 300 indices the range begins at byte 600.
            range.firstIndexByte = 2 * indexCursor;
            range.baseVertex = vertexCursor;
            uint32_t subBatchVertices = 0;
            // Lets the first record in whatever its size; otherwise one above the vertex limit
            // would never be consumed and the loop would not end. After that, records of 40000 and
            // 30000 vertices make 70000 and are split.
            bool firstJoined = false;
            while (
                i < count && RecordsBatchCompatible(first, records[i]) &&
                (!firstJoined || subBatchVertices + records[i].subMesh.vertexCount <= kMaxSubBatchVertices))
            {
                const RenderRecord& record = records[i];
                GeometryItem& item = items[i];
                item.meshData = record.meshData;
                item.firstVertex = record.subMesh.firstVertex;
                item.vertexCount = record.subMesh.vertexCount;
                item.firstIndexByte = record.subMesh.firstByte;
                item.indexCount = record.subMesh.indexCount;
                item.matrix = record.matrix;
                // The base of the whole sub-batch, the same for all its items, and not where this
                // item's own vertices begin.
                item.baseVertex = range.baseVertex;
                item.valid = true;
                ColorRGBAf color = record.color;
                if (linearColorSpace)
                {
                    color.r = CanvasGammaToLinear(color.r);
                    color.g = CanvasGammaToLinear(color.g);
                    color.b = CanvasGammaToLinear(color.b);
                }
                // Alpha is the product of three factors and is not converted to linear. A canvas
                // alpha of 51 gives 0.2; with a colour alpha of 0.5 and a record alpha of 1 the
                // result is 0.1.
                color.a = canvasAlpha * record.color.a * record.alpha;
                item.color = color;
                vertexCursor += record.subMesh.vertexCount;
                indexCursor += record.subMesh.indexCount;
                subBatchVertices += record.subMesh.vertexCount;
                output.bounds.m_Min = Min(output.bounds.m_Min, record.worldBounds.m_Min);
                output.bounds.m_Max = Max(output.bounds.m_Max, record.worldBounds.m_Max);
                firstJoined = true;
                ++i;
            }
            range.vertexCount = vertexCursor - range.baseVertex;
            // Halving the byte offset gives back the starting index: from byte 600 to cursor 360
            // is 60 indices.
            range.indexCount = indexCursor - range.firstIndexByte / 2;
            ++output.subBatchCount;
        }
        batch.subBatchCount = uint32_t(output.subBatchCount) - batch.firstSubBatch;
        batches.push_back(batch);
    }
}
} // namespace UI
