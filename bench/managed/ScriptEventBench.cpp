// Script events and cached text layout against their plain peers, timed
// beside each other in one thread:
// - ScriptEvent<float>.Invoke with 8 code-added listeners against the same 8
//   delegates called in a loop with the value;
// - a TextGenerator.Populate whose string and settings equal the last ones
//   (served from the cache) against a flat compare of the 96 settings bytes.
// Each iteration is 1000 raises or populates; the counters delegates_ns and
// memcmp_ns are the peers' times for as many.
#include "bench/support/BenchMain.h"

#include <cstring>

#include "bench/support/TimedBeside.h"
#include "managed/engine/events/ScriptEvent.h"
#include "managed/engine/rendering/TextGenerator.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Pravik.h"

namespace
{
constexpr int kListeners = 8;
constexpr int kRaises = 1000;

// Gives the listeners a visible effect: each call adds to total, which is tested after the run to
// show that they were called.
class Gauge final : public pravik::Object
{
    PRAVIK_OBJECT(Gauge, pravik::Object)
public:
    void Add(float value) { total += value; }
    float total;
};
PRAVIK_DEFINE_CLASS(Gauge, {.image = "Bench.dll", .nameSpace = "Bench", .name = "Gauge"});

using Action = TavroEngine::ScriptAction<float>;

// Only its address is used, as a non-null native pointer for both the generator and the font. Its
// value is never read here.
int g_Generator;
void GeneratorInit(TavroEngine::TextGenerator* self)
{
    self->m_Ptr.m_value = &g_Generator;
}
// Reports success without laying out any text. Registration casts the function to a plain pointer,
// so the compiler cannot check this long parameter list against the managed declaration; the two
// must be kept in step by hand.
int32_t GeneratorPopulate(TavroEngine::TextGenerator*, System::String*, TavroEngine::Font*,
                          TavroEngine::Color*, int32_t, float, float, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float, float, int32_t,
                          int32_t)
{
    return 1;
}
int32_t FontIsDynamic(TavroEngine::Font*)
{
    return 1;
}

// As plain pointers these keep nothing alive. Each object is also stored in the holder array that
// SetUp pins down with g_Handle.
struct Fixture
{
    TavroEngine::ScriptEvent<float>* event;
    pravik::Array<Action*>* delegates;
    Gauge* gauge;
    TavroEngine::TextGenerator* generator;
    TavroEngine::Font* font;
    System::String* text;
};
Fixture* g_Fixture = nullptr;
uint32_t g_Handle = 0;

void SetUp()
{
    // The natives are registered by name before the generator is created and before anything is
    // populated, so that the calls find them.
    pravik_add_internal_call("TavroEngine.TextGenerator::Init",
                             reinterpret_cast<const void*>(&GeneratorInit));
    pravik_add_internal_call("TavroEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
                             reinterpret_cast<const void*>(&GeneratorPopulate));
    pravik_add_internal_call("TavroEngine.Font::get_dynamic", reinterpret_cast<const void*>(&FontIsDynamic));

    // One slot for each member of the fixture, so a single handle keeps all six objects reachable.
    auto* holder = pravik::Array<pravik::Object*>::New(6);
    auto* event = pravik::New<TavroEngine::ScriptEvent<float>>();
    auto* delegates = pravik::Array<Action*>::New(kListeners);
    auto* gauge = pravik::New<Gauge>();
    for (int i = 0; i < kListeners; ++i)
    {
        // The event and the peer's array share the same delegate objects, all bound to one gauge.
        // The two sides therefore do the same work in the listeners and differ only in how they
        // reach them.
        delegates->Data()[i] = pravik::NewDelegate<Action, &Gauge::Add>(gauge);
        event->AddListener(delegates->Data()[i]);
    }
    auto* font =
        static_cast<TavroEngine::Font*>(pravik::AllocateObject(pravik::ClassOf<TavroEngine::Font>()));
    // No font asset is loaded here, so the font gets a nonzero ID and a non-null native pointer by
    // hand.
    font->m_InstanceID = 1;
    font->m_CachedPtr.m_value = &g_Generator;
    holder->Data()[0] = event;
    holder->Data()[1] = delegates;
    holder->Data()[2] = gauge;
    holder->Data()[3] = pravik::New<TavroEngine::TextGenerator>();
    holder->Data()[4] = font;
    holder->Data()[5] = System::String::New("The quick brown fox");
    g_Handle = pravik::GCHandleNew(holder, pravik::GCHandleKind::Normal);
    g_Fixture = new Fixture{event, delegates,
                            gauge, static_cast<TavroEngine::TextGenerator*>(holder->Data()[3]),
                            font,  static_cast<System::String*>(holder->Data()[5])};
}

// The fixture goes first because its pointers must not be used once the handle no longer holds the
// objects.
void TearDown()
{
    delete g_Fixture;
    pravik::GCHandleFree(g_Handle);
}

void InvokeBesideDelegates(benchmark::State& state)
{
    Fixture& f = *g_Fixture;
    float value = 0.25f;
    RunBeside(
        state, 1, 1, "delegates_ns",
        [&]
        {
            for (int raise = 0; raise < kRaises; ++raise)
                f.event->Invoke(value);
        },
        [&]
        {
            // Fetched once, outside the loops, so that the peer's time is nearly all delegate
            // calls.
            Action** delegates = f.delegates->Data();
            for (int raise = 0; raise < kRaises; ++raise)
                for (int i = 0; i < kListeners; ++i)
                    delegates[i]->Invoke(value);
        });
    // Each side adds 8 * 1000 * 0.25 = 2000 a round to the same total. In a long run the float
    // stops growing at 4,194,304, where adding 0.25 rounds back to the same value, so the test
    // asks only for more than zero and not for an exact sum.
    if (f.gauge->total <= 0)
        state.SkipWithError("the listeners were not called");
    benchmark::DoNotOptimize(f.gauge->total);
}
BENCHMARK(InvokeBesideDelegates)->UseManualTime()->Unit(benchmark::kMicrosecond);

void EqualPopulateBesideMemcmp(benchmark::State& state)
{
    Fixture& f = *g_Fixture;
    TavroEngine::TextGenerationSettings settings{};
    settings.font = f.font;
    settings.color = TavroEngine::Color(1, 1, 1, 1);
    settings.fontSize = 14;
    settings.lineSpacing = 1;
    settings.scaleFactor = 1;
    settings.generationExtents = TavroEngine::Vector2(160, 30);
    settings.pivot = TavroEngine::Vector2(0.5f, 0.5f);
    // Makes this string and these settings the last ones the generator has seen. Every timed
    // Populate then repeats them and can be answered from the cache.
    f.generator->PopulateAlways(f.text, settings);
    // A separate copy with equal contents, so memcmp has two buffers to read and must go through
    // to the end to find them equal.
    TavroEngine::TextGenerationSettings last = settings;
    bool allEqual = true;
    RunBeside(
        state, 1, 1, "memcmp_ns",
        [&]
        {
            for (int raise = 0; raise < kRaises; ++raise)
            {
                bool valid = f.generator->Populate(f.text, settings);
                benchmark::DoNotOptimize(valid);
            }
        },
        [&]
        {
            for (int raise = 0; raise < kRaises; ++raise)
            {
                bool same = std::memcmp(&settings, &last, sizeof(settings)) == 0;
                allEqual = allEqual && same;
                benchmark::DoNotOptimize(same);
                // Makes the compiler assume that the settings may have changed. Without it, the
                // compare could be done once and its result reused for all 1,000 passes.
                benchmark::ClobberMemory();
            }
        });
    if (!allEqual)
        state.SkipWithError("the settings changed");
}
BENCHMARK(EqualPopulateBesideMemcmp)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each entry pairs a benchmark with the counter that the same benchmark gave to RunBeside, so
// renaming either one means changing it here too.
const BenchRatio kRatios[] = {
    {"ScriptEvent<float>.Invoke, 8 listeners, vs the 8 delegates in a loop",
     "InvokeBesideDelegates/manual_time", "delegates_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
    {"equal-settings Populate vs a flat compare of the 96 bytes", "EqualPopulateBesideMemcmp/manual_time",
     "memcmp_ns", 3.0, BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown)
