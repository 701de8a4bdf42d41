/*
 * Checks the bookkeeping of a camera's filter lists without rendering: the callbacks are empty,
 * and the textures are only addresses to compare. The fixture attaches three components in a known
 * order, and Entry builds a filter that refers to one of them by index. Add places an entry in the
 * opaque or the final list, Remove looks for a matching component and callback, and SelectTexture
 * answers according to which lists are filled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderloop/ImageFilters.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"

// A camera's image filter lists: their order by component position, the
// opaque marker, removal, and which of the two textures the chain renders
// into.
namespace
{
void FilterA(Component&, Object*, Object*) {}
void FilterB(Component&, Object*, Object*) {}

class ImageFilterListTest : public ::testing::Test
{
protected:
    ImageFilterListTest()
    {
        // Transform, then three more components in the order A, B, C.
        m_Object = CreateGameObject("filters", "Transform", nullptr);
        for (int i = 0; i < 3; ++i)
        {
            auto* component = static_cast<Component*>(CreateObjectOfClass(MeshFilter::kClassID));
            // The attach order fixes each component's position on the object, and that position is
            // what the lists sort by.
            m_Object->AttachComponentNoNotify(component);
            m_Components.push_back(component);
        }
    }
    // The components go with their object, so m_Components only borrows them.
    ~ImageFilterListTest() override { DestroyGameObjectHierarchy(*m_Object); }

    ImageFilterEntry Entry(int component, bool opaque = false,
                           ImageFilterEntry::InvokeFunction invoke = &FilterA)
    {
        ImageFilterEntry entry;
        entry.behaviour = m_Components[size_t(component)];
        entry.invoke = invoke;
        entry.opaque = opaque ? 1 : 0;
        return entry;
    }
    std::vector<Component*> Behaviours(const dynamic_array<ImageFilterEntry>& list) const
    {
        std::vector<Component*> out;
        for (const ImageFilterEntry& entry : list)
            out.push_back(entry.behaviour);
        return out;
    }

    GameObject* m_Object = nullptr;
    std::vector<Component*> m_Components;
    ImageFilters m_Filters;
};

TEST_F(ImageFilterListTest, FiltersRunInTheOrderOfTheirComponentsWhateverOrderTheyCameIn)
{
    // Arriving as 2, 0, 1 exercises an insertion at the front and one in the middle: the list
    // grows from {2} to {0, 2} to {0, 1, 2}.
    m_Filters.Add(Entry(2));
    m_Filters.Add(Entry(0));
    m_Filters.Add(Entry(1));
    const std::vector<Component*> expected = {m_Components[0], m_Components[1], m_Components[2]};
    EXPECT_EQ(Behaviours(m_Filters.finalList), expected);
    EXPECT_TRUE(m_Filters.opaqueList.empty());

    // A second filter of the same component goes after the first.
    m_Filters.Add(Entry(1, false, &FilterB));
    // The list now holds components 0, 1, 1, 2. The newcomer is told apart by its callback and
    // sits at index 2, behind its equal and ahead of component 2.
    ASSERT_EQ(m_Filters.finalList.size(), 4u);
    EXPECT_EQ(m_Filters.finalList[2].invoke, &FilterB);
    EXPECT_EQ(m_Filters.finalList[2].behaviour, m_Components[1]);
}

TEST_F(ImageFilterListTest, OpaqueFiltersGoToTheirOwnListAndRemovalNeedsBothBehaviourAndCallback)
{
    m_Filters.Add(Entry(0, true));
    m_Filters.Add(Entry(1));
    EXPECT_EQ(Behaviours(m_Filters.opaqueList), std::vector<Component*>{m_Components[0]});
    EXPECT_EQ(Behaviours(m_Filters.finalList), std::vector<Component*>{m_Components[1]});

    m_Filters.Remove(m_Components[2], &FilterA); // never added
    m_Filters.Remove(m_Components[0], &FilterB); // another callback
    EXPECT_EQ(m_Filters.opaqueList.size(), 1u);
    EXPECT_EQ(m_Filters.finalList.size(), 1u);
    // This is the first call to match both halves of a stored entry. Remove isn't told which list
    // to search, and it finds this one in the opaque list.
    m_Filters.Remove(m_Components[0], &FilterA);
    EXPECT_TRUE(m_Filters.opaqueList.empty());
    EXPECT_EQ(m_Filters.finalList.size(), 1u);
}

TEST_F(ImageFilterListTest, TheSecondTextureIsTakenOnlyWhenBothListsRunAndTheStepAsksForIt)
{
    // The test only compares these pointers and never follows them, so two distinct made-up
    // addresses are enough.
    RenderTexture* first = reinterpret_cast<RenderTexture*>(uintptr_t(0x10));
    RenderTexture* second = reinterpret_cast<RenderTexture*>(uintptr_t(0x20));
    m_Filters.firstTexture = first;
    m_Filters.secondTexture = second;
    // With only the final list filled, the rows expect the first texture. With only the opaque
    // list filled, the choice follows a: 0 gives the first and 1 the second. With both filled, a
    // and b being equal gives the second texture, while a = 0 with b = 1 gives the first.
    struct Case
    {
        bool opaque, final;
        uint32_t a, b;
        RenderTexture* expected;
    } cases[] = {
        {false, true, 1, 0, first},  {false, true, 1, 1, first}, {true, false, 0, 0, first},
        {true, false, 1, 0, second}, {true, true, 0, 1, first},  {true, true, 0, 0, second},
        {true, true, 1, 1, second},  {true, false, 0, 1, first},
    };
    for (const Case& c : cases)
    {
        // One ImageFilters serves all the rows, so entries of the row before must go. Clearing the
        // lists directly leaves the two texture pointers in place.
        m_Filters.opaqueList.clear();
        m_Filters.finalList.clear();
        if (c.opaque)
            m_Filters.Add(Entry(0, true));
        if (c.final)
            m_Filters.Add(Entry(1));
        EXPECT_EQ(m_Filters.SelectTexture(c.a, c.b), c.expected) << c.opaque << c.final << " " << c.a << c.b;
    }
}
} // namespace
