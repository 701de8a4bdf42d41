// The analytics client's locked list, shared between threads. A source of its
// own: the list's threaded test runs under ThreadSanitizer in a program built
// from this source and the two plug-in sources it reaches, rather than from
// the whole plug-ins library.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "game/plugins/analytics/AnalyticsLockedList.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/String.h"

namespace AnalyticsLockedListTests
{
namespace
{
using game::AnalyticsLockedList;
using System::String;

TEST(AnalyticsLockedList, CountsAddsAndClears)
{
    auto* list = pravik::New<AnalyticsLockedList<String*>>();
    EXPECT_EQ(list->get_Count(), 0);
    list->Add(String::New("a"));
    list->Add(nullptr);
    EXPECT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->items->get_Item(1), nullptr);
    list->Clear();
    EXPECT_EQ(list->get_Count(), 0);
    EXPECT_NE(list->lockObject, nullptr);
}

TEST(AnalyticsLockedList, TwoThreadsAddingLoseNoItemWhileAThirdCounts)
{
    auto* list = pravik::New<AnalyticsLockedList<String*>>();
    String* text = String::New("event");
    constexpr int kEach = 10000;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(
            [&]
            {
                PravikThread* self = pravik_thread_attach(pravik_domain_get());
                for (int i = 0; i < kEach; ++i)
                    list->Add(text);
                pravik_thread_detach(self);
                finished.fetch_add(1);
            });
    int32_t last = 0;
    bool neverShrank = true;
    while (finished.load() < 2)
    {
        int32_t now = list->get_Count();
        neverShrank = neverShrank && now >= last;
        last = now;
        std::this_thread::yield();
    }
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(neverShrank);
    EXPECT_EQ(list->get_Count(), 2 * kEach);
}

} // namespace
} // namespace AnalyticsLockedListTests
