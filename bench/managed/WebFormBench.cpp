// The web form's body and the URL escape against their plain peers, timed
// beside each other in one thread:
// - the multipart body of a form with a 1 MiB attachment against a memcpy of
//   the attachment's bytes into a fresh managed byte array: every call of the
//   body hands its caller a new array, and on this machine a fresh megabyte
//   of the collected heap costs several times a copy into memory the cache
//   still holds, whatever is written into it. The same body against a copy
//   into one buffer made beforehand is printed beside it, without a goal;
// - the URL escape of 1 MiB of mixed text against a loop over a flat table
//   of each byte's escaped form, writing into a buffer made beforehand.
// The counters memcpy_ns, warm_memcpy_ns and table_ns are the peers' times.
#include "bench/support/BenchMain.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "managed/engine/platform/WebRequestForm.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/UnclearedArray.h"

namespace
{
constexpr uint32_t kBytes = uint32_t(1) << 20;

int32_t RangeLow(int32_t low, int32_t)
{
    return low;
}

uint32_t g_Handles[2] = {};
TavroEngine::WebRequestForm* g_Form = nullptr;
pravik::Array<uint8_t>* g_Text = nullptr;

void SetUp()
{
    pravik_add_internal_call("TavroEngine.Random::RandomRangeInt", reinterpret_cast<const void*>(&RangeLow));
    auto* attachment = pravik::Array<uint8_t>::New(kBytes);
    for (uint32_t i = 0; i < kBytes; ++i)
        attachment->Data()[i] = static_cast<uint8_t>(i * 131u >> 3);
    g_Form = pravik::New<TavroEngine::WebRequestForm>();
    g_Form->AddField(System::String::New("slot"), System::String::New("3"));
    g_Form->AddBinaryData(System::String::New("save"), attachment, System::String::New("slot3.sav"),
                          System::String::New("application/octet-stream"));
    // Save names, numbers and punctuation, with a few bytes beyond ASCII.
    const std::string pattern = "player=Ann Lee&level=12&note=r\xC3\xA9sum\xC3\xA9 (50%)/ok?\n";
    g_Text = pravik::Array<uint8_t>::New(kBytes);
    for (uint32_t i = 0; i < kBytes; ++i)
        g_Text->Data()[i] = static_cast<uint8_t>(pattern[i % pattern.size()]);
    g_Handles[0] = pravik::GCHandleNew(g_Form, pravik::GCHandleKind::Normal);
    g_Handles[1] = pravik::GCHandleNew(g_Text, pravik::GCHandleKind::Normal);
}

void TearDown()
{
    for (uint32_t handle : g_Handles)
        pravik::GCHandleFree(handle);
}

// Times the form's body beside copy, which is handed the attachment.
template <class Copy> void FormBodyBeside(benchmark::State& state, const char* counter, Copy copy)
{
    const uint8_t* attachment = g_Form->m_PartBodies->get_Item(1)->Data();
    bool wrong = false;
    RunBeside(
        state, 4, 1, counter,
        [&]
        {
            pravik::Array<uint8_t>* body = g_Form->get_data();
            wrong = wrong || body->Length() < kBytes;
            benchmark::DoNotOptimize(body);
        },
        [&]
        {
            copy(attachment);
            benchmark::ClobberMemory();
        });
    if (wrong)
        state.SkipWithError("the body lacks the attachment");
}

void FormBodyBesideMemcpy(benchmark::State& state)
{
    FormBodyBeside(state, "memcpy_ns",
                   [](const uint8_t* attachment)
                   {
                       pravik::Array<uint8_t>* copy = pravik::NewUnclearedArray<uint8_t>(kBytes);
                       std::memcpy(copy->Data(), attachment, kBytes);
                       benchmark::DoNotOptimize(copy);
                   });
}
BENCHMARK(FormBodyBesideMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

void FormBodyBesideWarmMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> buffer(kBytes);
    FormBodyBeside(state, "warm_memcpy_ns",
                   [&](const uint8_t* attachment)
                   {
                       std::memcpy(buffer.data(), attachment, kBytes);
                       benchmark::DoNotOptimize(buffer.data());
                   });
}
BENCHMARK(FormBodyBesideWarmMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each byte's escaped form, as the peer's table holds it.
struct Escaped
{
    uint8_t length;
    uint8_t bytes[3];
};

std::array<Escaped, 256> UrlTable()
{
    const std::string reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    const char* digits = "0123456789abcdef";
    std::array<Escaped, 256> table{};
    for (int b = 0; b < 256; ++b)
    {
        if (b == ' ')
            table[b] = Escaped{1, {'+', 0, 0}};
        else if (b < 32 || b > 126 || reserved.find(char(b)) != std::string::npos)
            table[b] = Escaped{3, {'%', uint8_t(digits[b >> 4]), uint8_t(digits[b & 15])}};
        else
            table[b] = Escaped{1, {uint8_t(b), 0, 0}};
    }
    return table;
}

void UrlEscapeBesideTable(benchmark::State& state)
{
    const std::array<Escaped, 256> table = UrlTable();
    std::vector<uint8_t> out(size_t(kBytes) * 3);
    size_t expected = 0;
    for (uint32_t i = 0; i < kBytes; ++i)
        expected += table[g_Text->Data()[i]].length;
    bool wrong = false;
    RunBeside(
        state, 4, 1, "table_ns",
        [&]
        {
            pravik::Array<uint8_t>* escaped = TavroEngine::WebRequestEscaper::UrlEscape(g_Text);
            wrong = wrong || escaped->Length() != expected;
            benchmark::DoNotOptimize(escaped);
        },
        [&]
        {
            const uint8_t* in = g_Text->Data();
            uint8_t* to = out.data();
            for (uint32_t i = 0; i < kBytes; ++i)
            {
                const Escaped& e = table[in[i]];
                std::memcpy(to, e.bytes, 3);
                to += e.length;
            }
            benchmark::DoNotOptimize(to);
            benchmark::ClobberMemory();
        });
    if (wrong)
        state.SkipWithError("the escape's length is not the table's");
}
BENCHMARK(UrlEscapeBesideTable)->UseManualTime()->Unit(benchmark::kMicrosecond);

const BenchRatio kRatios[] = {
    {"multipart body of a form with a 1 MiB attachment vs memcpy of the attachment into a fresh array",
     "FormBodyBesideMemcpy/manual_time", "memcpy_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal, true},
    {"the same body vs memcpy into one buffer made beforehand", "FormBodyBesideWarmMemcpy/manual_time",
     "warm_memcpy_ns", 0, BenchGoal::kAtMost, BenchTime::kReal, true},
    {"URL escape of 1 MiB vs a flat table loop", "UrlEscapeBesideTable/manual_time", "table_ns", 1.5,
     BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown)
