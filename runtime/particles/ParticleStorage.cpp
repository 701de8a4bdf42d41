/*
 * Keeps the per-particle channel arrays in step and holds the collision events recorded beside
 * them. Reserving, resizing, copying and swapping all go through ForEachKeptChannel, so an index
 * means the same particle in each kept array. The Enable methods and SetAccumulatorCount switch
 * optional channels on and size them to the current count. Collision events use two buffers: one
 * collects while the other is read, SwapCollisionEvents exchanges them, and SendCollisionMessages
 * walks the readable one.
 */
#include "runtime/particles/ParticleStorage.h"

#include <algorithm>
#include <utility>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/scene/GameObject.h"

ParticleStorage::ParticleStorage()
{
    position.set_label(kMemDynamicArray);
}

// Decides which arrays belong to a particle right now, from the keeps flags and the accumulator
// count. A new channel has to be added both here and in AppendFrom; left out here, it would miss
// resizes and swaps and stop matching the other arrays.
template <class Function> void ParticleStorage::ForEachKeptChannel(Function&& function)
{
    function(position);
    function(velocity);
    function(animatedVelocity);
    if (keepsEmitterVelocity)
        function(emitterVelocity);
    if (keepsRotationAxes)
        function(axisOfRotation);
    if (keeps3DRotation)
    {
        function(rotationX);
        function(rotationY);
    }
    function(rotation);
    // The x and y spins need both flags, while the z spin below needs only the first.
    if (keepsAngularVelocity && keeps3DRotation)
    {
        function(angularVelocityX);
        function(angularVelocityY);
    }
    if (keepsAngularVelocity)
        function(angularVelocity);
    function(size);
    function(color);
    function(randomSeed);
    function(agePercent);
    function(invStartLifetime);
    for (int i = 0; i < accumulatorCount; ++i)
        function(accumulator[i]);
}

void ParticleStorage::Reserve(uint64_t n)
{
    ForEachKeptChannel(
        [n](auto& channel)
        {
            if (channel.capacity() < n)
                channel.reserve(n);
        });
}

void ParticleStorage::Resize(uint64_t n)
{
    ForEachKeptChannel([n](auto& channel) { channel.resize_uninitialized(n, true); });
}

void ParticleStorage::CopyParticle(uint64_t to, uint64_t from)
{
    ForEachKeptChannel([to, from](auto& channel) { channel[to] = channel[from]; });
}

void ParticleStorage::SwapParticles(uint64_t i, uint64_t j)
{
    ForEachKeptChannel([i, j](auto& channel) { std::swap(channel[i], channel[j]); });
}

// The flags tested are this storage's own, so the two storages may keep different optional
// channels. A channel that other doesn't fill gets default values instead. With at = 5 and three
// particles in other, slots 5, 6 and 7 are written.
void ParticleStorage::AppendFrom(const ParticleStorage& other, uint64_t at, bool withAxes,
                                 bool withAccumulators)
{
    uint64_t n = other.GetCount();
    auto copy = [n, at](auto& to, const auto& from)
    {
        if (from.size() >= n)
            std::copy(from.begin(), from.begin() + n, to.begin() + at);
        else
            std::fill(to.begin() + at, to.begin() + at + n,
                      typename std::decay_t<decltype(to)>::value_type{});
    };
    copy(position, other.position);
    copy(velocity, other.velocity);
    copy(animatedVelocity, other.animatedVelocity);
    if (keepsEmitterVelocity)
        copy(emitterVelocity, other.emitterVelocity);
    // Without withAxes the axes in the new range are left as they are, and setting them is up to
    // the caller.
    if (keepsRotationAxes && withAxes)
        copy(axisOfRotation, other.axisOfRotation);
    if (keeps3DRotation)
    {
        copy(rotationX, other.rotationX);
        copy(rotationY, other.rotationY);
    }
    copy(rotation, other.rotation);
    if (keepsAngularVelocity && keeps3DRotation)
    {
        copy(angularVelocityX, other.angularVelocityX);
        copy(angularVelocityY, other.angularVelocityY);
    }
    if (keepsAngularVelocity)
        copy(angularVelocity, other.angularVelocity);
    copy(size, other.size);
    copy(color, other.color);
    copy(randomSeed, other.randomSeed);
    copy(agePercent, other.agePercent);
    copy(invStartLifetime, other.invStartLifetime);
    if (withAccumulators)
        for (int i = 0; i < accumulatorCount; ++i)
            copy(accumulator[i], other.accumulator[i]);
}

// The fills cover the whole channel, not just elements added by the resize, so every living
// particle starts from zero spin.
void ParticleStorage::EnableAngularVelocity()
{
    keepsAngularVelocity = true;
    uint64_t n = GetCount();
    angularVelocity.resize_initialized(n, 0.0f);
    std::fill(angularVelocity.begin(), angularVelocity.end(), 0.0f);
    if (keeps3DRotation)
    {
        angularVelocityX.resize_initialized(n, 0.0f);
        angularVelocityY.resize_initialized(n, 0.0f);
        std::fill(angularVelocityX.begin(), angularVelocityX.end(), 0.0f);
        std::fill(angularVelocityY.begin(), angularVelocityY.end(), 0.0f);
    }
}

void ParticleStorage::Enable3DRotation()
{
    keeps3DRotation = true;
    uint64_t n = GetCount();
    rotationX.resize_initialized(n, 0.0f);
    rotationY.resize_initialized(n, 0.0f);
    std::fill(rotationX.begin(), rotationX.end(), 0.0f);
    std::fill(rotationY.begin(), rotationY.end(), 0.0f);
    // The x and y spins exist only with 3D rotation, so they must be made now. keeps3DRotation has
    // to be set before this call, because EnableAngularVelocity tests it.
    if (keepsAngularVelocity)
        EnableAngularVelocity();
}

void ParticleStorage::EnableRotationAxes()
{
    keepsRotationAxes = true;
    axisOfRotation.resize_initialized(GetCount(), Vector3f(0, 1, 0));
    std::fill(axisOfRotation.begin(), axisOfRotation.end(), Vector3f(0, 1, 0));
}

void ParticleStorage::EnableEmitterVelocity()
{
    keepsEmitterVelocity = true;
    emitterVelocity.resize_initialized(GetCount(), Vector3f::zero);
    std::fill(emitterVelocity.begin(), emitterVelocity.end(), Vector3f::zero);
}

// The request is clamped, so 5 becomes 2. Raising the count sizes and zeroes just the added
// accumulators; lowering it leaves their arrays in place but no longer visited, and a later raise
// zeroes them again.
void ParticleStorage::SetAccumulatorCount(int n)
{
    n = std::clamp(n, 0, kMaxAccumulators);
    for (int i = accumulatorCount; i < n; ++i)
    {
        accumulator[i].resize_initialized(GetCount(), 0.0f);
        std::fill(accumulator[i].begin(), accumulator[i].end(), 0.0f);
    }
    accumulatorCount = n;
}

void ParticleStorage::SetCollisionEventsEnabled(bool enabled)
{
    if (enabled == collisionEventsEnabled)
        return;
    collisionEventsEnabled = enabled;
    if (!enabled)
    {
        collisionEvents[0].clear_dealloc();
        collisionEvents[1].clear_dealloc();
    }
}

void ParticleStorage::AddCollisionEvent(const ParticleCollisionEvent& event)
{
    dynamic_array<ParticleCollisionEvent>& events = collisionEvents[currentCollisionEvents];
    // Capacity grows 0, 1, 2, 4, 8, so a run of appends seldom reallocates.
    if (events.size() == events.capacity())
        events.reserve(events.capacity() == 0 ? 1 : events.capacity() * 2);
    events.push_back(event);
}

// Brings the events of one body together, which SendCollisionMessages relies on. The sort is
// stable, so events of the same body stay in the order they were recorded.
void ParticleStorage::SortCollisionEvents()
{
    dynamic_array<ParticleCollisionEvent>& events = collisionEvents[currentCollisionEvents];
    std::stable_sort(events.begin(), events.end(),
                     [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b)
                     { return a.bodyInstanceID < b.bodyInstanceID; });
}

// The buffer just filled becomes the readable one, and the one read until now is emptied for new
// events. A reference taken earlier from GetLastCollisionEvents therefore points at the emptied
// buffer.
void ParticleStorage::SwapCollisionEvents()
{
    currentCollisionEvents = (currentCollisionEvents + 1) & 1;
    collisionEvents[currentCollisionEvents].clear_dealloc();
}

// Sends one pair of messages per run of equal bodies, so the list must be sorted: bodies 4, 4, 7
// give two pairs, but 4, 7, 4 would give three.
void ParticleStorage::SendCollisionMessages(ParticleSystem& system) const
{
    GameObject* own = system.GetGameObjectPtr();
    if (own == nullptr)
        return;
    const dynamic_array<ParticleCollisionEvent>& events = GetLastCollisionEvents();
    // The handlers run while this list is walked: they may destroy objects
    // (this system among them) only the deferred way.
    const bool forbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    for (uint64_t i = 0; i < events.size();)
    {
        int32_t body = events[i].bodyInstanceID;
        // The index moves past the whole run before the body is looked up, so the continue below
        // can't loop on the same event.
        while (i < events.size() && events[i].bodyInstanceID == body)
            ++i;
        Component* component = dynamic_object_cast<Component>(FindLiveObjectByInstanceID(body));
        if (component == nullptr || component->GetGameObjectPtr() == nullptr)
            continue;
        GameObject* other = component->GetGameObjectPtr();
        MessageData toOwn;
        toOwn.type = ClassID::kGameObject;
        toOwn.pointerValue = other;
        own->SendMessageToComponents(kOnParticleCollision, toOwn);
        MessageData toOther;
        toOther.type = ClassID::kGameObject;
        toOther.pointerValue = own;
        other->SendMessageToComponents(kOnParticleCollision, toOther);
    }
    // The earlier value is put back rather than false, so a caller that had already forbidden
    // immediate destruction keeps its ban.
    SetImmediateDestroyForbidden(forbidden);
}
