// The reachability walk behind the asset-unloading pass. It follows
// references the way the collector does (conservatively, every word of a
// scanned block that points into a collected block), so it sees references
// held by class-library internals and routine frames too; blocks whose
// second word is a class record are managed objects and may be reported.
#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>
#include <gc/gc_inline.h>
#include <gc/gc_mark.h>

#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/pravik/Object.h"
#include "platform/pravik/Pravik.h"

namespace pravik
{

struct LivenessState
{
    ClassInfo* filter;
    size_t batchCapacity;
    PravikLivenessReport report;
    void* userData;
    PravikLivenessHook endHook;
    std::unordered_set<const void*> knownClasses;
    std::unordered_set<const void*> visited;
    std::vector<void*> work;
    std::vector<Object*> batch;
};

namespace
{

void Push(LivenessState* s, void* candidate)
{
    void* base = GC_base(candidate);
    if (!base || !s->visited.insert(base).second)
        return;
    s->work.push_back(base);
}

// A value-type static may sit at an address aligned only for its fields, so
// each word is copied out rather than loaded in place.
void ScanRange(LivenessState* s, const void* begin, size_t bytes)
{
    const auto* bytesAt = static_cast<const unsigned char*>(begin);
    for (size_t i = 0; i < bytes / sizeof(void*); ++i)
    {
        void* word;
        std::memcpy(&word, bytesAt + i * sizeof(void*), sizeof(word));
        if (word)
            Push(s, word);
    }
}

void Flush(LivenessState* s)
{
    if (!s->batch.empty() && s->report)
        s->report(s->batch.data(), static_cast<int>(s->batch.size()), s->userData);
    s->batch.clear();
}

void Drain(LivenessState* s)
{
    while (!s->work.empty())
    {
        void* block = s->work.back();
        s->work.pop_back();
        size_t size = 0;
        int kind = GC_get_kind_and_size(block, &size);
        size_t scanFrom = 0;
        if (size >= 16)
        {
            const void* klass = static_cast<void* const*>(block)[1];
            if (s->knownClasses.count(klass))
            {
                // The header (dispatch pointer, class record) holds no managed
                // references; following the class record would reach every static.
                scanFrom = 16;
                auto* obj = static_cast<Object*>(block);
                if (!s->filter || IsAssignableFrom(s->filter, obj->GetClass()))
                {
                    s->batch.push_back(obj);
                    if (s->batch.size() >= s->batchCapacity)
                        Flush(s);
                }
            }
        }
        if (kind != GC_I_PTRFREE)
            ScanRange(s, static_cast<char*>(block) + scanFrom, size - scanFrom);
    }
    Flush(s);
}

void ScanStatics(ClassInfo* klass, void* user)
{
    auto* s = static_cast<LivenessState*>(user);
    for (const FieldInfo& f : klass->decl.fields)
    {
        if (!(f.flags & kFieldStatic) || !f.staticAddress)
            continue;
        ScanRange(s, f.staticAddress, ArrayElementSize(Linked(f.type()->klass)));
    }
}

} // namespace

} // namespace pravik

using namespace pravik;

PravikLivenessState* pravik_liveness_calculation_begin(PravikClass* filter, int maxObjects,
                                                       PravikLivenessReport report, void* userData,
                                                       PravikLivenessHook endHook,
                                                       PravikLivenessHook beginHook)
{
    auto* s = new LivenessState{};
    s->filter = filter;
    s->batchCapacity = static_cast<size_t>(maxObjects > 1000 ? maxObjects : 1000);
    s->report = report;
    s->userData = userData;
    s->endHook = endHook;
    SnapshotKnownClasses(&s->knownClasses);
    s->batch.reserve(s->batchCapacity);
    s->work.reserve(1000);
    if (beginHook)
        beginHook(userData);
    return s;
}

void pravik_liveness_calculation_from_statics(PravikLivenessState* s)
{
    if (!s)
        return;
    ForEachClass(&ScanStatics, s);
    Drain(s);
}

void pravik_liveness_calculation_from_root(PravikObject* root, PravikLivenessState* s)
{
    if (!s || !root)
        return;
    Push(s, root);
    Drain(s);
}

void pravik_liveness_calculation_end(PravikLivenessState* s)
{
    if (!s)
        return;
    if (s->endHook)
        s->endHook(s->userData);
    delete s;
}
