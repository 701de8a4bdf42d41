/*
 * Exercises the memory manager through its public entry points: a block is requested under a
 * label, then its owner is looked up by address, its size and the allocator's statistics are read,
 * and it is given back. The manager is shared by the whole process, so many tests take counts
 * first and compare against them after releasing their blocks. Failure paths are observed through
 * a report capture, and a small recording allocator under a custom label shows the arguments that
 * get through. Threads are joined before their results are read. Shutdown is tried in a child
 * process, because later tests still need a working manager.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/allocators/StackAllocator.h"
#include "runtime/foundation/allocators/ThreadsafeLinearAllocator.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Thread.h"
#include "tests/foundation/support/StartUp.h"
#include "tests/support/ReportCapture.h"

namespace
{
// An allocator that records what it was asked for and can be told to fail;
// registered under a custom label it shows what the manager passes on.
class RecordingAllocator : public BaseAllocator
{
public:
    RecordingAllocator() : BaseAllocator("RECORDING") {}
    // The arguments are recorded before the failure check, so a refused request can be inspected
    // too. The alignment is noted but not applied: malloc picks the address, so tests may check
    // lastAlign but not the address of the block.
    void* Allocate(size_t size, int align) override
    {
        lastSize = size;
        lastAlign = align;
        if (fail)
            return nullptr;
        return std::malloc(size);
    }
    // Always null, so a reallocation under the custom label cannot succeed with this allocator.
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    void Deallocate(void* ptr) override { std::free(ptr); }
    // Answers false for its own blocks as well, so a search by address does not lead here. A test
    // holding such a block hands it to std::free itself.
    bool Contains(const void*) override { return false; }
    size_t GetPtrSize(const void*) override { return 0; }

    size_t lastSize = 0;
    int lastAlign = 0;
    bool fail = false;
};

// Registers a new recording allocator before each test and releases its label afterwards. TearDown
// reads m_Label, so a test that unregisters the label itself has to register again and store the
// new value there.
class CustomLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Label = GetMemoryManager().RegisterCustomAllocator(&m_Allocator);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a label
        // outside the custom range.
        ASSERT_GE(m_Label, kMemFirstCustomLabel);
    }
    void TearDown() override { GetMemoryManager().UnregisterCustomAllocator(m_Label); }

    // Registered by address. It is a fixture member, so it is still alive when TearDown
    // unregisters it.
    RecordingAllocator m_Allocator;
    MemLabelId m_Label = MemLabelId(-1);
};

// Looks the owner up from the address alone, without the label used for the allocation. The word
// "none" stands in for null so that callers can compare the result or build a std::string from it.
const char* OwnerName(const void* ptr)
{
    BaseAllocator* owner = GetMemoryManager().FindOwningAllocator(ptr);
    return owner != nullptr ? owner->GetName() : "none";
}
} // namespace

TEST(MemoryLabels, FixedLabelsCarryTheirNames)
{
    // The labels are written as numbers, not enumerators, so renumbering the enumeration fails
    // here even if the names move along with it.
    const struct
    {
        MemLabelId label;
        const char* name;
    } rows[] = {
        {MemLabelId(0), "TempLabels"},    {MemLabelId(1), "TempAlloc"},      {MemLabelId(2), "TempJobAlloc"},
        {MemLabelId(3), "TempOverflow"},  {MemLabelId(8), "NewDelete"},      {MemLabelId(42), "JobScheduler"},
        {MemLabelId(50), "BaseObject"},   {MemLabelId(66), "String"},        {MemLabelId(70), "Utility"},
        {MemLabelId(73), "AI"},           {MemLabelId(75), "TypeTree"},      {MemLabelId(89), "MessageLoop"},
        {MemLabelId(104), "CADImporter"}, {MemLabelId(121), "EditorMetric"}, {MemLabelId(122), ""},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(GetMemoryLabelName(row.label), row.name) << row.label;
}

// The entry points take the label first, and the label and the alignment are
// types of their own: a call whose arguments are swapped, or that passes a plain
// number for either, does not compile.
template <class A, class B, class C>
concept AllocCompiles = requires(A a, B b, C c)
{
    // A requires expression is checked but not evaluated, so no memory is requested. The concept
    // is true exactly when a call with these argument types would compile.
    LabelledAlloc(a, b, c, 0u, "", 0);
};
template <class A, class B, class C>
concept AllocNoOptionsCompiles = requires(A a, B b, C c)
{
    LabelledAllocNoOptions(a, b, c, "", 0);
};
template <class A, class B, class C, class D>
concept ReallocCompiles = requires(A a, B b, C c, D d)
{
    LabelledRealloc(a, b, c, d, 0u, "", 0);
};

// The accepted order is asserted next to the refused ones on purpose. If the signature changed so
// that no call compiled, the negated assertions would still hold and only this one would fail.
static_assert(AllocCompiles<MemLabelId, uint64_t, MemAlignment>);
static_assert(!AllocCompiles<uint64_t, MemAlignment, MemLabelId>);
static_assert(!AllocCompiles<uint64_t, MemLabelId, MemAlignment>);
static_assert(!AllocCompiles<MemLabelId, MemAlignment, uint64_t>);
// Here the order is right and just the label is a plain integer; the next line does the same for
// the alignment. Together they show that neither parameter accepts an implicit conversion from
// int32_t.
static_assert(!AllocCompiles<int32_t, uint64_t, MemAlignment>);
static_assert(!AllocCompiles<MemLabelId, uint64_t, int32_t>);
static_assert(AllocNoOptionsCompiles<MemLabelId, uint64_t, MemAlignment>);
static_assert(!AllocNoOptionsCompiles<uint64_t, MemLabelId, int32_t>);
static_assert(!AllocNoOptionsCompiles<uint64_t, MemLabelId, MemAlignment>);
// The old block sits between the label and the size, so a reallocation has four arguments that
// could be swapped.
static_assert(ReallocCompiles<MemLabelId, void*, uint64_t, MemAlignment>);
static_assert(!ReallocCompiles<void*, uint64_t, int32_t, MemLabelId>);
static_assert(!ReallocCompiles<void*, uint64_t, MemAlignment, MemLabelId>);

TEST(MemoryManager, LabelsReachTheirAllocators)
{
    const struct
    {
        MemLabelId label;
        const char* allocator;
    } rows[] = {
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemTempLabels, "ALLOC_DEFAULT"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemDynamicGeometry, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},
        {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemParticles, "ALLOC_DEFAULT"},
        {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"},
    };
    // Two things are checked for each label: which allocator the table names, and which allocator
    // really owns a block served under it. The owner is read before the free, while the block is
    // still live.
    for (const auto& row : rows)
    {
        EXPECT_STREQ(GetMemoryManager().GetAllocator(row.label)->GetName(), row.allocator) << row.label;
        void* p = LabelledAlloc(row.label, 40, kDefaultMemAlignment, 0, "", __LINE__);
        EXPECT_STREQ(OwnerName(p), row.allocator) << row.label;
        LabelledFree(row.label, p);
    }
    // The registration order is part of what is tested. The temporary stack allocator comes last,
    // although its label has one of the lowest numbers.
    const char* order[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete",   "ALLOC_GAMEOBJECT",
                           "ALLOC_GFX",     "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
    // Fatal, because the loop below reads seven entries and calls GetName on each.
    ASSERT_EQ(GetMemoryManager().GetRegisteredAllocatorCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(GetMemoryManager().GetRegisteredAllocator(i)->GetName(), order[i]);
}

TEST_F(CustomLabelTest, AlignmentIsRoundedUpToSixteenAndZeroSizeBecomesOne)
{
    // Alignments go up to the next multiple of 16, not to a power of two: 17 becomes 32, while 48
    // stays 48. Zero is already a multiple of 16, so its row shows that there is also a minimum of
    // 16.
    const struct
    {
        int asked;
        int served;
    } rows[] = {{1, 16}, {16, 16}, {17, 32}, {48, 48}, {64, 64}, {0, 16}};
    for (const auto& row : rows)
    {
        void* p = LabelledAlloc(m_Label, 0, MemAlignment(row.asked), 0, "", __LINE__);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(m_Allocator.lastAlign, row.served) << row.asked;
        // The request was for 0 bytes; the manager passes on 1, so the allocator is not asked for
        // an empty block.
        EXPECT_EQ(m_Allocator.lastSize, 1u);
        // Released with std::free directly, since the block came from malloc and the recording
        // allocator does not claim it.
        std::free(p);
    }
}

TEST_F(CustomLabelTest, OutOfMemoryReportHasTheExactTextAndMode)
{
    ReportCapture capture;
    m_Allocator.fail = true;
    // The alignment of 17 appears as 32 in the report below, so the message shows the rounded
    // value. The size, file and line come out as they were passed in.
    EXPECT_EQ(LabelledAlloc(m_Label, 100, MemAlignment(17), 0, "caller.cpp", 77), nullptr);
    const std::string& console = capture.Console();
    // Compared character for character up to the first figure that depends on the state of the
    // process. Changing a word or a line break in the report means changing it here as well.
    const std::string head = "Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: 100B with 32 alignment. MemoryLabel: Custom\n"
                             "Allocation happend at: Line:77 in caller.cpp\n"
                             "Memory overview\n\n"
                             "[ ALLOC_DEFAULT ] used: ";
    EXPECT_EQ(console.substr(0, head.size()), head);
    // Usage figures vary with what ran before, so from here on the test looks for fixed fragments
    // anywhere in the text.
    EXPECT_NE(console.find("B | peak: "), std::string::npos);
    EXPECT_NE(console.find("[ ALLOC_TEMP_THREAD ] used: "), std::string::npos);
    auto reports = capture.Reports();
    // Fatal, because the next lines index the first report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].mode, 0x8011u);
    // 48 is the length of the first line without its line break.
    EXPECT_EQ(reports[0].message.substr(0, 48), "Could not allocate memory: System out of memory!");

    // A caller that accepts failure gets a silent null.
    capture.Clear();
    // The allocator still fails here; the option alone makes the difference between the full
    // report above and no output at all.
    EXPECT_EQ(
        LabelledAlloc(m_Label, 100, kDefaultMemAlignment, kAllocateOptionReturnNullIfOutOfMemory, "", 0),
        nullptr);
    EXPECT_TRUE(capture.Console().empty());
    EXPECT_TRUE(capture.Reports().empty());
}

TEST(MemoryManager, SizesThatWouldOverflowAreRefusedWithOneMessage)
{
    ReportCapture capture;
    // This value does not overflow by itself: it lies 65536 below the largest one. Its refusal
    // shows that the limit is set below the top of the range, not at it.
    const uint64_t huge = UINT64_MAX - 65536;
    EXPECT_EQ(LabelledAlloc(kMemDefault, huge, kDefaultMemAlignment, 0, "", 0), nullptr);
    auto reports = capture.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, "Overflow in memory allocator.");
    EXPECT_EQ(reports[0].mode, 17u);

    capture.Clear();
    void* p = LabelledAlloc(kMemDefault, 8, kDefaultMemAlignment, 0, "", 0);
    // Unlike a plain out-of-memory failure, an overflow is reported even with the return-null
    // option. The option does not silence it; the mode is 512 here, where the allocation without
    // the option gave 17.
    EXPECT_EQ(LabelledRealloc(kMemDefault, p, huge, kDefaultMemAlignment,
                              kAllocateOptionReturnNullIfOutOfMemory, "", 0),
              nullptr);
    reports = capture.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].mode, 512u);
    LabelledFree(kMemDefault, p); // still valid after the refused reallocation
}

TEST(MemoryManager, ThrowingNewThrowsAfterTheReportAndNothrowNewReturnsNull)
{
    ReportCapture capture;
    // 2 to the power of 60 bytes fits in size_t and is below the overflow limit tested above, yet
    // no heap can serve it. The request therefore reaches the out-of-memory path.
    const size_t impossible = size_t(1) << 60;
    // The delete inside the block runs only if new unexpectedly succeeds, so that the memory is
    // not leaked in that case.
    EXPECT_THROW(
        {
            void* p = ::operator new(impossible);
            ::operator delete(p);
        },
        std::bad_alloc);
    EXPECT_NE(
        capture.Console().find("MemoryLabel: NewDelete\nAllocation happend at: Line:0 in Overloaded New\n"),
        std::string::npos);
    EXPECT_THROW(
        {
            void* p = ::operator new[](impossible);
            ::operator delete[](p);
        },
        std::bad_alloc);
    // The capture still holds the first report, but that one ends in "New" and a line break. The
    // brackets make sure that the array form was reported as well.
    EXPECT_NE(capture.Console().find("in Overloaded New[]\n"), std::string::npos);
    EXPECT_EQ(::operator new(impossible, std::nothrow), nullptr);

    // Operator new must return a non-null pointer for zero bytes, so an empty request has to
    // produce a real block that can be deleted.
    void* zero = ::operator new(0);
    EXPECT_NE(zero, nullptr);
    EXPECT_STREQ(OwnerName(zero), "IOS new_delete");
    ::operator delete(zero);
}

// The system heap owns every block it handed out, whoever asked for it; what
// it is not is the bootstrap heap, another allocator's block or a stack.
TEST(MemoryManager, NewDeleteAllocatorOwnsTheCHeapBlocksOnly)
{
    BaseAllocator* newDelete = GetMemoryManager().GetAllocator(kMemNewDelete);
    // Taken straight from malloc, past the manager, and later released through the label. This
    // works because the allocator behind the label recognises blocks of the C heap instead of
    // keeping its own list.
    void* cHeap = std::malloc(64);
    EXPECT_TRUE(newDelete->Contains(cHeap));
    EXPECT_EQ(GetMemoryManager().FindOwningAllocator(cHeap), newDelete);
    // At least 64, not exactly 64: the C heap may round a block up and report the larger size.
    EXPECT_GE(newDelete->GetPtrSize(cHeap), 64u);
    LabelledFree(kMemNewDelete, cHeap);

    int local = 0;
    // The addresses that must be refused are a stack variable, null and a value far outside mapped
    // memory. Contains has to answer for each without crashing.
    EXPECT_FALSE(newDelete->Contains(&local));
    EXPECT_FALSE(newDelete->Contains(nullptr));
    EXPECT_FALSE(newDelete->Contains(reinterpret_cast<void*>(uintptr_t(1) << 60)));
    EXPECT_EQ(newDelete->GetPtrSize(&local), 0u);

    // Another allocator's block is found with its own allocator, not here.
    void* defaultBlock = TAVRO_MALLOC(kMemDefault, 48);
    EXPECT_STREQ(OwnerName(defaultBlock), "ALLOC_DEFAULT");
    TAVRO_FREE(kMemDefault, defaultBlock);

    // An ordinary new expression goes through the replaced operator new, so it ends up in the same
    // allocator as the label.
    int* owned = new int(5);
    EXPECT_TRUE(newDelete->Contains(owned));
    EXPECT_STREQ(OwnerName(owned), "IOS new_delete");
    delete owned;
}

// Small blocks of the default heaps go through the calling thread's cache;
// one freed on another thread than its own is no longer the heap's at once,
// and a freed one under the wrong label is still found by its heap.
TEST(MemoryManager, SmallHeapBlocksFreedOnAnotherThreadOrUnderAnotherLabel)
{
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemDefault);
    std::vector<void*> blocks;
    std::thread maker(
        [&]
        {
            // Sizes run from 8 to 8 + 39 * 6 = 242 bytes, so they cover many small sizes.
            for (int i = 0; i < 40; ++i)
                blocks.push_back(TAVRO_MALLOC(kMemDefault, size_t(8 + i * 6)));
        });
    // The maker has ended before the first free, so the blocks must outlive the thread that
    // allocated them and any cache it had.
    maker.join();
    for (void* p : blocks)
    {
        EXPECT_TRUE(heap->Contains(p));
        TAVRO_FREE(kMemDefault, p);
        // Contains is asked about the address only; the freed memory is not read. The answer has
        // to change right after the free, not when some thread later empties a cache.
        EXPECT_FALSE(heap->Contains(p));
    }
    void* object = TAVRO_MALLOC(kMemBaseObject, 64);
    EXPECT_STREQ(OwnerName(object), "ALLOC_GAMEOBJECT");
    TAVRO_FREE(kMemDefault, object); // the default heap does not own it: the search finds its heap
    EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemBaseObject)->Contains(object));
}

// Around the thread cache's largest size and the null block, through the
// labelled entry points with a label known only when the program runs: each
// block's size and the heap's statistics stay exact, whichever path served.
TEST(MemoryManager, BlocksAroundTheCachedSizesKeepExactSizesAndStatistics)
{
    // 1024 and 1025 sit on either side of the largest cached size and 4096 is well above it. The
    // other labels repeat some of these sizes on two more heaps.
    const struct
    {
        MemLabelId label;
        size_t size;
    } rows[] = {{kMemDefault, 0},    {kMemDefault, 1},    {kMemDefault, 1024},    {kMemDefault, 1025},
                {kMemDefault, 4096}, {kMemBaseObject, 1}, {kMemBaseObject, 1024}, {kMemTexture, 1025}};
    for (const auto& row : rows)
    {
        BaseAllocator* heap = GetMemoryManager().GetAllocator(row.label);
        // Taken before the request, because the heap may hold blocks from other tests; only the
        // differences are compared.
        const size_t used = heap->GetAllocatedMemorySize();
        const int count = heap->GetNumberOfAllocations();
        const size_t served = row.size != 0 ? row.size : 1; // a request of no bytes gets one
        void* p = LabelledAlloc(row.label, row.size, kDefaultMemAlignment, 0, "", __LINE__);
        ASSERT_NE(p, nullptr) << row.size;
        EXPECT_TRUE(heap->Contains(p)) << row.size;
        // Equality is required here, unlike for the C heap: these heaps report the size asked for,
        // without rounding.
        EXPECT_EQ(heap->GetPtrSize(p), served) << row.size;
        EXPECT_EQ(heap->GetAllocatedMemorySize(), used + served) << row.size;
        EXPECT_EQ(heap->GetNumberOfAllocations(), count + 1) << row.size;
        LabelledFree(row.label, p);
        EXPECT_FALSE(heap->Contains(p)) << row.size;
        EXPECT_EQ(heap->GetAllocatedMemorySize(), used) << row.size;
        EXPECT_EQ(heap->GetNumberOfAllocations(), count) << row.size;
        LabelledFree(row.label, nullptr); // nothing, under every label
        EXPECT_EQ(heap->GetNumberOfAllocations(), count) << row.size;
    }
}

TEST(MemoryManager, ReallocateFollowsNullZeroAndMovesBlocksBetweenAllocators)
{
    // With a null block, reallocation is an allocation.
    char* p = static_cast<char*>(LabelledRealloc(kMemDefault, nullptr, 32, kDefaultMemAlignment, 0, "", 0));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(OwnerName(p), "ALLOC_DEFAULT");
    // With a size of zero, reallocation is a free. The null result is then the normal outcome, not
    // a failure, and p must not be used or freed again.
    EXPECT_EQ(LabelledRealloc(kMemDefault, p, 0, kDefaultMemAlignment, 0, "", 0), nullptr);
    EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(p));

    char* object = static_cast<char*>(LabelledAlloc(kMemBaseObject, 100, kDefaultMemAlignment, 0, "", 0));
    for (int i = 0; i < 100; ++i)
        object[i] = char(i);
    // The block belongs to the object heap but the label names the default heap. The manager has
    // to find the real owner, allocate 300 bytes under the label, copy the 100 old bytes and
    // release the old block.
    char* moved =
        static_cast<char*>(LabelledRealloc(kMemDefault, object, 300, kDefaultMemAlignment, 0, "", 0));
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(OwnerName(moved), "ALLOC_DEFAULT");
    // Fatal, so a bad copy is reported once and not for up to 100 bytes.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], char(i));
    LabelledFree(kMemDefault, moved);
}

TEST(MemoryManager, BlockFromBeforeSetUpReturnsToTheBootstrapHeap)
{
    ASSERT_NE(g_BlockFromBeforeSetUp, nullptr);
    BaseAllocator* bootstrap = GetMemoryManager().GetBootstrapAllocator();
    EXPECT_STREQ(bootstrap->GetName(), "ALLOC_FALLBACK");
    EXPECT_STREQ(OwnerName(g_BlockFromBeforeSetUp), "ALLOC_FALLBACK");
    int before = bootstrap->GetNumberOfAllocations();
    // Freed under the default label although the bootstrap heap owns it, so the free has to go by
    // the address. The count falling by one shows where the block went.
    LabelledFree(kMemDefault, g_BlockFromBeforeSetUp);
    EXPECT_EQ(bootstrap->GetNumberOfAllocations(), before - 1);
    // Cleared so that running the test again in the same process stops at the first assertion
    // instead of freeing the block twice.
    g_BlockFromBeforeSetUp = nullptr;
}

// Deleting a block that operator new took from the bootstrap heap before
// set-up returns it there, not to the C heap.
TEST(MemoryManager, NewBlockFromBeforeSetUpIsDeletedIntoTheBootstrapHeap)
{
    ASSERT_NE(g_NewFromBeforeSetUp, nullptr);
    BaseAllocator* bootstrap = GetMemoryManager().GetBootstrapAllocator();
    EXPECT_STREQ(OwnerName(g_NewFromBeforeSetUp), "ALLOC_FALLBACK");
    // The new and delete allocator must not claim this block, or the delete below would pass a
    // bootstrap address to the C heap.
    EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemNewDelete)->Contains(g_NewFromBeforeSetUp));
    int before = bootstrap->GetNumberOfAllocations();
    ::operator delete(g_NewFromBeforeSetUp);
    EXPECT_EQ(bootstrap->GetNumberOfAllocations(), before - 1);
    g_NewFromBeforeSetUp = nullptr;
}

TEST(MemoryManager, AfterShutdownTheBootstrapHeapServesEverything)
{
    // This style starts the test program afresh for the child process instead of continuing from a
    // fork, which matters because other tests create threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // ThreadCleanup takes the manager down, which is possible here because only the child process
    // is affected. Results are gathered in one flag and returned as the exit code, since failed
    // expectations in the child would not count in the parent. Leaving through _Exit skips static
    // destructors, which would otherwise run after the shutdown. The overview then holds just its
    // heading, as no allocator is registered any more.
    EXPECT_EXIT(
        {
            GetMemoryManager().ThreadCleanup();
            bool ok =
                !GetMemoryManager().IsInitialized() && GetMemoryManager().GetRegisteredAllocatorCount() == 0;
            void* p = LabelledAlloc(kMemBaseObject, 100, kDefaultMemAlignment, 0, "", 0);
            ok =
                ok && GetMemoryManager().FindOwningAllocator(p) == GetMemoryManager().GetBootstrapAllocator();
            LabelledFree(kMemBaseObject, p);
            // new, delete and the temporary label no longer take their usual
            // paths: the bootstrap heap serves and takes back each block.
            BaseAllocator* bootstrap = GetMemoryManager().GetBootstrapAllocator();
            int count = bootstrap->GetNumberOfAllocations();
            void* object = ::operator new(100);
            void* temp = LabelledAlloc(kMemTempAlloc, 100, kDefaultMemAlignment, 0, "", 0);
            ok = ok && GetMemoryManager().FindOwningAllocator(object) == bootstrap &&
                 GetMemoryManager().FindOwningAllocator(temp) == bootstrap &&
                 bootstrap->GetNumberOfAllocations() == count + 2;
            ::operator delete(object);
            LabelledFree(kMemTempAlloc, temp);
            ok = ok && bootstrap->GetNumberOfAllocations() == count;
            void* scratch = LabelledAlloc(kMemTempJobAlloc, 100, kDefaultMemAlignment, 0, "", 0);
            ok = ok && GetMemoryManager().FindOwningAllocator(scratch) == bootstrap;
            LabelledFree(kMemTempJobAlloc, scratch);
            ok = ok && bootstrap->GetNumberOfAllocations() == count;
            TempAllocString overview;
            GetMemoryManager().AppendMemoryOverview(overview);
            ok = ok && overview == "Memory overview\n\n";
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MemoryManager, MainThreadTempOverflowGoesToTheJobLabelAndGrowsTheBlockNextFrame)
{
    StackAllocator* stack = GetMemoryManager().GetThreadStackAllocator();
    ASSERT_NE(stack, nullptr);
    // The byte counts below assume that nothing is live on this stack, so a temporary block left
    // over by an earlier test is caught here.
    ASSERT_TRUE(stack->IsEmpty());
    size_t blockSize = stack->GetBlockSize();
    EXPECT_EQ(stack->GetOverflowLabel(), kMemTempJobAlloc);
    auto* jobTemp =
        static_cast<ThreadsafeLinearAllocator*>(GetMemoryManager().GetAllocator(kMemTempJobAlloc));
    int overflowBefore = jobTemp->GetOverflowCount();

    // One and a half blocks cannot fit in the stack's block, so the request has to overflow.
    size_t request = blockSize + blockSize / 2;
    void* big = LabelledAlloc(kMemTempAlloc, request, kDefaultMemAlignment, 0, "", 0);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(jobTemp->GetOverflowCount(), overflowBefore + 1); // too big for a job block: label 3 beneath
    EXPECT_EQ(stack->GetOverflowBytesLive(), request);
    std::memset(big, 1, request);
    LabelledFree(kMemTempAlloc, big);
    EXPECT_EQ(jobTemp->GetOverflowCount(), overflowBefore);
    EXPECT_EQ(stack->GetOverflowBytesLive(), 0u);

    // The overflow has already been freed at this point. The growth is therefore based on the
    // recorded peak, not on what is live.
    GetMemoryManager().FrameMaintenance(false);
    // Powers of two up to 1 MiB, then MiB steps: the first size of at least the
    // old block plus the overflow peak.
    size_t expected = 1;
    // For a 1 MiB block the request is 1.5 MiB and the sum is 2.5 MiB. Doubling reaches 2 MiB,
    // which is too small, and one more step of 1 MiB gives the 3 MiB checked below.
    while (expected < blockSize + request)
        expected = expected <= (1u << 20) ? expected * 2 : expected + (1u << 20);
    EXPECT_EQ(stack->GetBlockSize(), expected);
    if (blockSize == (1u << 20))
    {
        EXPECT_EQ(expected, size_t(3) << 20);
    }
    // Puts the old size back, so that later tests on this thread find the block they would have
    // had without this one.
    GetMemoryManager().SetTempAllocatorSize(blockSize);
    EXPECT_EQ(stack->GetBlockSize(), blockSize);
}

TEST(MemoryManager, TempRequestsOnThreadsFollowTheirStacks)
{
    // An engine thread overflows to label 3; a thread without a stack is
    // served under label 3 directly, and frees under label 1 still work.
    struct Result
    {
        MemLabelId overflowLabel = MemLabelId(-1);
        std::string bigOwner, smallOwner;
    } engine, plain;
    Thread thread;
    // The lambda captures nothing and receives its result through the user pointer. The struct is
    // read only after WaitForExit, so it needs no lock.
    thread.Run(
        [](void* user) -> void*
        {
            Result* r = static_cast<Result*>(user);
            r->overflowLabel = GetMemoryManager().GetThreadStackAllocator()->GetOverflowLabel();
            void* small = LabelledAlloc(kMemTempAlloc, 100, kDefaultMemAlignment, 0, "", 0);
            // 200 KiB is more than this thread's stack serves. The request goes to the overflow
            // label, whose allocator is the default heap, while the 100 bytes before it stay on
            // the stack.
            void* big = LabelledAlloc(kMemTempAlloc, 200 * 1024, kDefaultMemAlignment, 0, "", 0);
            // Owners are copied into strings while both blocks are still live; after the frees a
            // search by address would prove nothing.
            r->smallOwner = OwnerName(small);
            r->bigOwner = OwnerName(big);
            LabelledFree(kMemTempAlloc, big);
            LabelledFree(kMemTempAlloc, small);
            return nullptr;
        },
        &engine);
    thread.WaitForExit();
    EXPECT_EQ(engine.overflowLabel, kMemTempOverflow);
    EXPECT_EQ(engine.smallOwner, "ALLOC_TEMP_THREAD");
    EXPECT_EQ(engine.bigOwner, "ALLOC_DEFAULT");
    // A plain std::thread has no stack allocator of its own, so even 100 bytes come from the
    // default heap.
    std::thread other(
        [&]
        {
            void* p = LabelledAlloc(kMemTempAlloc, 100, kDefaultMemAlignment, 0, "", 0);
            plain.smallOwner = OwnerName(p);
            LabelledFree(kMemTempAlloc, p);
        });
    other.join();
    EXPECT_EQ(plain.smallOwner, "ALLOC_DEFAULT");
}

TEST(MemoryManager, TempAllocStringLivesOnTheCallingThreadsStack)
{
    StackAllocator* stack = GetMemoryManager().GetThreadStackAllocator();
    size_t before = stack->GetAllocatedMemorySize();
    {
        // 100 characters are too many to be kept inside the string object, so the text needs
        // memory from the allocator.
        TempAllocString text(100, 'x');
        EXPECT_GT(stack->GetAllocatedMemorySize(), before);
        EXPECT_STREQ(OwnerName(text.data()), "ALLOC_TEMP_THREAD");
    }
    // The string has left its scope, and the stack must be back to exactly the number of bytes it
    // held before.
    EXPECT_EQ(stack->GetAllocatedMemorySize(), before);
    TempAllocString formatted = FormatTempString("%d-%s", 42, "x");
    EXPECT_EQ(formatted, "42-x");
}

TEST(MemoryManager, TempReallocationStaysWithTheThreadsStackOrLabelThree)
{
    char* p = static_cast<char*>(LabelledAlloc(kMemTempAlloc, 32, kDefaultMemAlignment, 0, "", 0));
    // Ten bytes are nine letters and the terminator. The terminator has to survive the move for
    // the string comparison below.
    std::memcpy(p, "temporary", 10);
    char* q = static_cast<char*>(LabelledRealloc(kMemTempAlloc, p, 4000, kDefaultMemAlignment, 0, "", 0));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(OwnerName(q), "ALLOC_TEMP_THREAD");
    EXPECT_STREQ(q, "temporary");
    LabelledFree(kMemTempAlloc, q);
    // Empty after a single free, so the reallocation did not leave the old 32 bytes behind.
    EXPECT_TRUE(GetMemoryManager().GetThreadStackAllocator()->IsEmpty());

    std::string owner;
    std::thread plain(
        [&]
        {
            char* a = static_cast<char*>(LabelledAlloc(kMemTempAlloc, 32, kDefaultMemAlignment, 0, "", 0));
            std::memcpy(a, "elsewhere", 10);
            char* b =
                static_cast<char*>(LabelledRealloc(kMemTempAlloc, a, 100000, kDefaultMemAlignment, 0, "", 0));
            // Owner and content are joined into one string before the free, because b is not valid
            // afterwards. One comparison after the join then covers both.
            owner = std::string(OwnerName(b)) + ":" + b;
            LabelledFree(kMemTempAlloc, b);
        });
    plain.join();
    EXPECT_EQ(owner, "ALLOC_DEFAULT:elsewhere");
}

TEST_F(CustomLabelTest, CustomLabelsAreLookedUpAndReleased)
{
    EXPECT_EQ(GetMemoryManager().GetAllocator(m_Label), &m_Allocator);
    // One past the last custom label: the lookup gives null for a label out of range instead of
    // reading beyond the table.
    EXPECT_EQ(GetMemoryManager().GetAllocator(MemLabelId(kMemFirstCustomLabel + kMemCustomLabelCount)),
              nullptr);
    GetMemoryManager().UnregisterCustomAllocator(m_Label);
    // The lookup gives null for an unregistered label, yet the allocation that follows still
    // succeeds. Code that calls GetAllocator directly has to handle null itself.
    EXPECT_EQ(GetMemoryManager().GetAllocator(m_Label), nullptr);
    // A label nobody serves falls back to the default heap, and frees find it.
    void* p = LabelledAlloc(m_Label, 24, kDefaultMemAlignment, 0, "", 0);
    EXPECT_STREQ(OwnerName(p), "ALLOC_DEFAULT");
    LabelledFree(m_Label, p);
    // Registers again so that TearDown finds a live label to release.
    m_Label = GetMemoryManager().RegisterCustomAllocator(&m_Allocator); // the slot is reused
    EXPECT_GE(m_Label, kMemFirstCustomLabel);
}

TEST(MemoryManager, OverviewNeverShowsAPeakBelowWhatIsInUse)
{
    // A live block on the calling thread's stack: the stack allocators keep
    // no peak of their own.
    void* temp = TAVRO_MALLOC(kMemTempAlloc, 4096);
    void* heap = TAVRO_MALLOC(kMemDefault, 100000);
    TempAllocString overview;
    GetMemoryManager().AppendMemoryOverview(overview);
    // Copied into an ordinary string, so the parsing below does not use the temporary allocator
    // whose figures it checks.
    std::string text(overview.c_str());
    int lines = 0;
    // Each allocator's line starts with a bracket and a space. Searching for the figures from that
    // position picks those of the same line.
    for (size_t at = text.find("[ "); at != std::string::npos; at = text.find("[ ", at + 1))
    {
        size_t used = 0, peak = 0;
        size_t usedAt = text.find("used: ", at), peakAt = text.find("peak: ", at);
        ASSERT_NE(usedAt, std::string::npos);
        ASSERT_NE(peakAt, std::string::npos);
        // The offset of 6 skips "used: " or "peak: ", both six characters long. The conversion
        // stops at the first character that is not a digit, so the unit after the number does no
        // harm.
        used = std::stoull(text.substr(usedAt + 6));
        peak = std::stoull(text.substr(peakAt + 6));
        EXPECT_GE(peak, used) << text.substr(at, text.find('\n', at) - at);
        ++lines;
    }
    // Without this check, a changed line format would let the loop run zero times and the test
    // would pass.
    EXPECT_GT(lines, 1);
    TAVRO_FREE(kMemDefault, heap);
    TAVRO_FREE(kMemTempAlloc, temp);
}

namespace
{
// The cast is unchecked. It holds only as long as the job label is served by a
// ThreadsafeLinearAllocator.
ThreadsafeLinearAllocator* JobScratch()
{
    return static_cast<ThreadsafeLinearAllocator*>(GetMemoryManager().GetAllocator(kMemTempJobAlloc));
}

// Live job scratch allocations counted in the current frame: a thread's piece
// counts all it may hand out until the thread gives it back.
int JobScratchLive()
{
    // The count belongs to the frame that is current at the time of the call. Two readings can be
    // compared only if no frame step lies between them.
    return JobScratch()->GetFrameCount(JobScratch()->GetFrameIndex());
}
} // namespace

// Job scratch blocks from a thread's piece, from the shared block and from the
// overflow label keep their sizes and alignment, may be freed on another
// thread, and leave nothing live once the thread is gone; a thread repeating a
// batch bumps from the start of its piece again.
TEST(MemoryManager, JobScratchKeepsSizesOnEveryPathAndIsFreedOnAnyThread)
{
    struct Case
    {
        size_t size;
        size_t recorded;
    };
    // The second number is what GetPtrSize must report. It differs from the request only for zero
    // bytes, which are recorded as 1.
    const Case cases[] = {
        {0, 1},
        {1, 1},
        {100, 100},
        {2017, 2017},             // the largest a piece serves
        {2018, 2018},             // the shared block's
        {300 * 1024, 300 * 1024}, // larger than a block: the overflow label's
        {48, 48},
    };
    constexpr int kCases = int(sizeof(cases) / sizeof(cases[0]));
    int liveBefore = JobScratchLive();
    int overflowBefore = JobScratch()->GetOverflowCount();
    std::atomic<int> failures{0};
    void* firstOfRound[2] = {};
    std::thread maker(
        [&]
        {
            for (int round = 0; round < 2; ++round)
            {
                void* batch[64];
                // Sizes vary between 16 and 256 bytes: for i = 7, 259 % 241 is 18, which gives 34.
                // Both rounds use the same sequence.
                for (int i = 0; i < 64; ++i)
                    batch[i] = TAVRO_MALLOC(kMemTempJobAlloc, size_t(16 + (i * 37) % 241));
                firstOfRound[round] = batch[0];
                // Frees the batch newest first. After the last free the piece has no live block
                // and can start over, which is why both rounds must begin at the same address.
                for (int i = 63; i >= 0; --i)
                    TAVRO_FREE(kMemTempJobAlloc, batch[i]);
            }
            void* blocks[kCases];
            for (int i = 0; i < kCases; ++i)
            {
                blocks[i] = TAVRO_MALLOC(kMemTempJobAlloc, cases[i].size);
                // The 300 KiB block need not pass Contains at this point, but its size must still
                // be reported correctly.
                bool ok = blocks[i] != nullptr && reinterpret_cast<uintptr_t>(blocks[i]) % 16 == 0 &&
                          (JobScratch()->Contains(blocks[i]) || cases[i].size > 256 * 1024) &&
                          JobScratch()->GetPtrSize(blocks[i]) == cases[i].recorded;
                // Not fatal, because a fatal assertion would leave this lambda early and skip the
                // frees and the inner join.
                EXPECT_TRUE(ok) << "size " << cases[i].size;
                if (ok)
                    std::memset(blocks[i], 0x5A, cases[i].recorded);
            }
            EXPECT_EQ(JobScratch()->GetOverflowCount(), overflowBefore + 1);
            // Every other block is freed on a thread that has a piece of its own.
            std::thread freer(
                [&]
                {
                    // Gives the freeing thread a piece of its own, so the frees below concern
                    // blocks from outside it.
                    void* own = TAVRO_MALLOC(kMemTempJobAlloc, 64);
                    // Odd positions are the requests of 1, 2017 and 300 * 1024 bytes, so the
                    // overflow block is also freed away from the thread that made it.
                    for (int i = 1; i < kCases; i += 2)
                        TAVRO_FREE(kMemTempJobAlloc, blocks[i]);
                    TAVRO_FREE(kMemTempJobAlloc, own);
                });
            freer.join();
            for (int i = 0; i < kCases; i += 2)
            {
                const unsigned char* bytes = static_cast<const unsigned char*>(blocks[i]);
                // The pattern is checked after the other thread's frees, so damage done by them to
                // a neighbouring block would show up here.
                for (size_t b = 0; b < cases[i].recorded; ++b)
                    if (bytes[b] != 0x5A)
                    {
                        failures.fetch_add(1);
                        break;
                    }
                TAVRO_FREE(kMemTempJobAlloc, blocks[i]);
            }
        });
    maker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(firstOfRound[0], firstOfRound[1]);
    EXPECT_EQ(JobScratch()->GetOverflowCount(), overflowBefore);
    // Checked after the join, since the thread's piece is still counted while the thread runs.
    EXPECT_EQ(JobScratchLive(), liveBefore);
}

// A second free of a block in the thread's piece is reported and changes
// nothing: the piece must not start over while another of its blocks is live.
TEST(MemoryManager, JobScratchDoubleFreeInAPieceIsReportedAndHandsNothingOutTwice)
{
    ReportCapture capture;
    int liveBefore = JobScratchLive();
    char* blocks[4] = {};
    std::thread worker(
        [&]
        {
            blocks[0] = static_cast<char*>(TAVRO_MALLOC(kMemTempJobAlloc, 48));
            blocks[1] = static_cast<char*>(TAVRO_MALLOC(kMemTempJobAlloc, 48));
            TAVRO_FREE(kMemTempJobAlloc, blocks[0]);
            // At this point blocks[1] is still live. If this free were counted, the live count
            // would go from 2 to 0 and the piece would start over: blocks[2] would take the place
            // of blocks[0], and blocks[3] would land on blocks[1].
            TAVRO_FREE(kMemTempJobAlloc, blocks[0]);
            blocks[2] = static_cast<char*>(TAVRO_MALLOC(kMemTempJobAlloc, 48));
            blocks[3] = static_cast<char*>(TAVRO_MALLOC(kMemTempJobAlloc, 48));
            // Starts at 1, because blocks[0] has already been released.
            for (int i = 1; i < 4; ++i)
                TAVRO_FREE(kMemTempJobAlloc, blocks[i]);
        });
    worker.join();
    EXPECT_EQ(capture.CountContaining(
                  "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"),
              1);
    // Each pair of the three blocks that were live together must be disjoint over 48 bytes. Only
    // the addresses are compared, so it does not matter that the blocks are freed by now.
    for (int i = 1; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_TRUE(blocks[i] + 48 <= blocks[j] || blocks[j] + 48 <= blocks[i]) << i << " and " << j;
    EXPECT_EQ(JobScratchLive(), liveBefore);
}

// A thread may hold a piece of another allocator with pieces: the label's
// requests still come from the memory manager's own.
TEST(MemoryManager, JobScratchComesFromTheLabelsAllocatorWhileAThreadHoldsAnothersPiece)
{
    // Declared before the thread and destroyed after the join, so it is still there when the
    // ending thread gives its piece back.
    ThreadsafeLinearAllocator linear(64 * 1024, 2, "LINEAR");
    linear.EnableThreadPieces();
    void* own = nullptr;
    void* scratch = nullptr;
    bool scratchInLinear = true;
    std::thread worker(
        [&]
        {
            // This allocation has to come first, so that the thread already holds a piece of the
            // other allocator when the label's request arrives.
            own = linear.Allocate(64, 16);
            scratch = TAVRO_MALLOC(kMemTempJobAlloc, 64);
            // Asked while the block is live and stored, because the block is freed on the next
            // line.
            scratchInLinear = linear.Contains(scratch);
            TAVRO_FREE(kMemTempJobAlloc, scratch);
            linear.Deallocate(own);
        });
    worker.join();
    // The block has been freed, but Contains still says yes: for this allocator the answer depends
    // on the address range, not on whether the block is live.
    EXPECT_TRUE(linear.Contains(own));
    EXPECT_FALSE(scratchInLinear);
    EXPECT_TRUE(JobScratch()->Contains(scratch));
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
}

// A block too large for a job scratch block lies inside one of the overflow
// label's: job scratch still owns it, so that the ownership search finds it
// for a free or a move under another label (the C heap's free of it aborted).
TEST(MemoryManager, JobScratchOverflowBlocksAreOwnedAndFreedUnderAnyLabel)
{
    int overflowBefore = JobScratch()->GetOverflowCount();
    int liveBefore = JobScratchLive();
    // Two blocks of 300 KiB: one takes the path of a free under the wrong label, the other that of
    // a reallocation under it.
    void* freed = TAVRO_MALLOC(kMemTempJobAlloc, 300 * 1024);
    void* moved = TAVRO_MALLOC(kMemTempJobAlloc, 300 * 1024);
    void* heapBlock = TAVRO_MALLOC(kMemDefault, 64);
    ASSERT_NE(freed, nullptr);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(JobScratch()->GetOverflowCount(), overflowBefore + 2);
    EXPECT_STREQ(OwnerName(freed), "ALLOC_TEMP_JOB");
    EXPECT_STREQ(OwnerName(moved), "ALLOC_TEMP_JOB");
    // The counterpart to the ownership checks above: an ordinary block of the default heap must
    // not be mistaken for an overflow block.
    EXPECT_FALSE(JobScratch()->Contains(heapBlock));
    std::memset(moved, 0x3C, 300 * 1024);
    TAVRO_FREE(kMemDefault, freed);
    // Moves the block out of job scratch: the default heap gives 400 KiB, the 300 KiB are copied
    // and the old block is released.
    void* grown = TAVRO_REALLOC(kMemDefault, moved, 400 * 1024);
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(OwnerName(grown), "ALLOC_DEFAULT");
    const unsigned char* bytes = static_cast<const unsigned char*>(grown);
    // The first and the last old byte show that the copy covered the full 300 KiB.
    EXPECT_TRUE(bytes[0] == 0x3C && bytes[300 * 1024 - 1] == 0x3C);
    // Back to the starting value, so both the free and the move released their overflow block,
    // although neither named the job label.
    EXPECT_EQ(JobScratch()->GetOverflowCount(), overflowBefore);
    EXPECT_EQ(JobScratchLive(), liveBefore);
    TAVRO_FREE(kMemDefault, grown);
    TAVRO_FREE(kMemDefault, heapBlock);
}
