#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "ObjectTestSupport.h"
#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/SharedString.h"

namespace
{
// An allocator behind a custom label that counts what it hands out and takes back.
class CountingAllocator : public BaseAllocator
{
public:
    CountingAllocator() : BaseAllocator("CountingAllocator") {}
    ~CountingAllocator() override
    {
        for (auto& entry : m_Blocks)
            std::free(entry.first);
    }

    void* Allocate(size_t size, int align) override
    {
        void* ptr =
            std::aligned_alloc(size_t(align), (size + size_t(align) - 1) / size_t(align) * size_t(align));
        m_Blocks[ptr] = size;
        ++allocations;
        return ptr;
    }
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    void Deallocate(void* ptr) override
    {
        m_Blocks.erase(ptr);
        std::free(ptr);
        ++frees;
    }
    bool Contains(const void* ptr) override { return m_Blocks.count(const_cast<void*>(ptr)) != 0; }
    size_t GetPtrSize(const void* ptr) override
    {
        auto found = m_Blocks.find(const_cast<void*>(ptr));
        return found != m_Blocks.end() ? found->second : 0;
    }

    int allocations = 0;
    int frees = 0;

private:
    std::map<void*, size_t> m_Blocks;
};

class ObjectMemoryLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        label = GetMemoryManager().RegisterCustomAllocator(&allocator);
        ASSERT_GE(label, kMemFirstCustomLabel);
    }
    void TearDown() override { GetMemoryManager().UnregisterCustomAllocator(label); }

    CountingAllocator allocator;
    MemLabelId label = MemLabelId(-1);
};
} // namespace

TEST_F(ObjectMemoryLabelTest, AnObjectIsFreedUnderTheLabelItWasCreatedWith)
{
    Object* object = CreateObjectOfClass(TestTransform::kClassID, 0, label, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetMemoryLabel(), label);
    EXPECT_EQ(allocator.allocations, 1);
    DeleteObjectLocked(object);
    EXPECT_EQ(allocator.frees, 1);
}

TEST_F(ObjectMemoryLabelTest, ASharedNameIsFreedOnceUnderItsCreationLabel)
{
    {
        SharedString original;
        original.Assign("Gatehouse lever", label);
        SharedString first(original);
        SharedString second;
        second.CopyFrom(first);
        EXPECT_EQ(allocator.allocations, 1);
        original.Release();
        first.Release();
        EXPECT_EQ(allocator.frees, 0);
    }
    EXPECT_EQ(allocator.frees, 1);
}
