/*
 * Packs a mixer description into one relocatable memory block and reads names back out of it. The
 * builder reserves the root record first, appends the groups, effects, snapshots, names and
 * exposed parameters behind it, and fills in the root's counts and links once their positions are
 * known. Links are distances from their own field, so the finished bytes need no patching after
 * the copy into the allocator's block. That single block holds everything, which is why one
 * deallocation destroys it.
 */
#include "runtime/audio/mixer/AudioMixerConstant.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
// Finds a name in a run of zero-terminated texts laid end to end. A missing run or an index past
// the count gives an empty string, so callers never get null.
const char* NthText(const char* run, uint32_t count, uint32_t index)
{
    if (run == nullptr || index >= count)
        return "";
    // Each step skips one text and its terminator: in "A", "BC", "D", index 2 moves on by 2 and
    // then 3 bytes and lands on "D" at offset 5.
    for (uint32_t i = 0; i < index; ++i)
        run += std::strlen(run) + 1;
    return run;
}

// Lays a blob out in one growing buffer: each piece at the end rounded up
// to its alignment, offsets written as the distance from their field.
// Offsets do not depend on where the buffer lies, so the finished bytes are
// copied to their block as they are.
class BlobLayout
{
public:
    // Returns a position and not a pointer because a later resize may move the buffer. The
    // alignment must be a power of two for the mask to work: with 13 bytes used and alignment 8,
    // (13 + 7) & ~7 gives 16. Padding and new space are zero-filled.
    size_t Reserve(size_t size, size_t alignment)
    {
        const size_t position = (m_Bytes.size() + alignment - 1) & ~(alignment - 1);
        m_Bytes.resize(position + size, 0);
        return position;
    }
    template <class T> size_t Append(const T* values, size_t count, size_t alignment = alignof(T))
    {
        // An empty list takes no space, and Link later turns kNull into a zero offset.
        if (count == 0)
            return kNull;
        const size_t position = Reserve(sizeof(T) * count, alignment);
        std::memcpy(&m_Bytes[position], values, sizeof(T) * count);
        return position;
    }
    size_t AppendTexts(const std::vector<std::string>& texts)
    {
        // An empty text still adds its terminator, so the position of each name in the run keeps
        // matching its index.
        std::string run;
        for (const std::string& text : texts)
        {
            run += text;
            run += '\0';
        }
        return Append(run.data(), run.size(), 1);
    }
    template <class T> void Put(size_t position, const T& value)
    {
        std::memcpy(&m_Bytes[position], &value, sizeof(T));
    }
    // Stores the target relative to the field itself: a field at 40 that refers to data at 96
    // holds 56. Zero stands for no data, which is unambiguous because no field links to itself.
    void Link(size_t field, size_t target)
    {
        const int64_t offset = target == kNull ? 0 : int64_t(target) - int64_t(field);
        Put(field, offset);
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

    static constexpr size_t kNull = ~size_t(0);

private:
    std::vector<uint8_t> m_Bytes;
};

} // namespace

const char* AudioMixerConstant::GetGroupName(uint32_t group) const
{
    return NthText(groupNames.Get(), groups.count, group);
}

const char* AudioMixerConstant::GetPluginEffectName(uint32_t plugin) const
{
    return NthText(pluginEffectNames.Get(), pluginEffectNameCount, plugin);
}

// Returns null when there are no groups or the allocation fails, and writes blockSize only on
// success. The caller owns the block and must release it through the same allocator.
AudioMixerConstant* CreateAudioMixerConstant(const AudioMixerDescription& description,
                                             kinrova::memory::Allocator& allocator, size_t* blockSize)
{
    if (description.groups.empty())
        return nullptr;
    BlobLayout layout;
    // Being the first reservation, the root lands at position 0, so the block's address is also
    // the address of the constant.
    const size_t root = layout.Reserve(sizeof(AudioMixerConstant), 16);

    // Groups, their identifiers and names.
    std::vector<AudioMixerGroupConstant> groups;
    std::vector<AudioMixerGroupGUID> guids;
    std::vector<std::string> groupNames;
    for (const AudioMixerDescription::Group& group : description.groups)
    {
        groups.push_back({group.parent, group.volumeIndex, group.pitchIndex, uint8_t(group.mute),
                          uint8_t(group.solo), uint8_t(group.bypassEffects), 0});
        guids.push_back(group.guid);
        groupNames.push_back(group.name);
    }
    const size_t groupsAt = layout.Append(groups.data(), groups.size(), 8);
    const size_t guidsAt = layout.Append(guids.data(), guids.size(), 4);
    const size_t namesAt = layout.AppendTexts(groupNames);

    // Effects, then each one's parameter list.
    const size_t effectsAt =
        description.effects.empty()
            ? BlobLayout::kNull
            : layout.Reserve(sizeof(AudioMixerEffectConstant) * description.effects.size(), 8);
    // The whole record array is reserved beforehand, so parameter lists appended in this loop land
    // behind it and the records stay contiguous. With no effects the loop doesn't run and the
    // kNull position is never used in arithmetic.
    for (size_t i = 0; i < description.effects.size(); ++i)
    {
        const AudioMixerDescription::Effect& effect = description.effects[i];
        const size_t record = effectsAt + i * sizeof(AudioMixerEffectConstant);
        AudioMixerEffectConstant values{};
        values.type = effect.type;
        values.groupIndex = effect.group;
        values.sendTargetEffectIndex = effect.sendTarget;
        values.wetMixLevelIndex = effect.wetMixLevel;
        values.dryScalerEffectIndex = effect.dryScaler;
        values.bypass = uint8_t(effect.bypass);
        values.parameterCount = uint32_t(effect.parameters.size());
        // The full record goes in before its link; writing it afterwards would overwrite the
        // offset with zero.
        layout.Put(record, values);
        const size_t parameters = layout.Append(effect.parameters.data(), effect.parameters.size(), 4);
        layout.Link(record + offsetof(AudioMixerEffectConstant, parameterIndices), parameters);
    }

    // Snapshots, then each one's values and overrides.
    const size_t snapshotsAt =
        description.snapshots.empty()
            ? BlobLayout::kNull
            : layout.Reserve(sizeof(AudioMixerSnapshotConstant) * description.snapshots.size(), 8);
    for (size_t i = 0; i < description.snapshots.size(); ++i)
    {
        const AudioMixerDescription::Snapshot& snapshot = description.snapshots[i];
        const size_t record = snapshotsAt + i * sizeof(AudioMixerSnapshotConstant);
        AudioMixerSnapshotConstant values{};
        values.identifier = snapshot.identifier;
        values.valueCount = uint32_t(snapshot.values.size());
        values.transitionType = snapshot.transitionType;
        // The two override lists are read in pairs, so both are cut to the shorter one: 3 types
        // and 2 indices give 2 overrides.
        values.overrideCount =
            uint32_t(std::min(snapshot.overrideTypes.size(), snapshot.overrideIndices.size()));
        layout.Put(record, values);
        // Append runs before Link's body, so the buffer has already grown when the offset is
        // written into it.
        layout.Link(record + offsetof(AudioMixerSnapshotConstant, values),
                    layout.Append(snapshot.values.data(), snapshot.values.size(), 4));
        layout.Link(record + offsetof(AudioMixerSnapshotConstant, overrideTransitionTypes),
                    layout.Append(snapshot.overrideTypes.data(), values.overrideCount, 4));
        layout.Link(record + offsetof(AudioMixerSnapshotConstant, overrideParameterIndices),
                    layout.Append(snapshot.overrideIndices.data(), values.overrideCount, 4));
    }
    const size_t pluginNamesAt = layout.AppendTexts(description.pluginEffectNames);
    const size_t exposedAt =
        layout.Append(description.exposedParameters.data(), description.exposedParameters.size(), 4);

    // The root record's counts and links.
    layout.Put(root + offsetof(AudioMixerConstant, groups), uint32_t(groups.size()));
    // The count sits at the start of the member and the link 8 bytes after it; the effects,
    // snapshots and exposed parameters follow the same pattern.
    layout.Link(root + offsetof(AudioMixerConstant, groups) + 8, groupsAt);
    layout.Link(root + offsetof(AudioMixerConstant, groupGUIDs), guidsAt);
    layout.Link(root + offsetof(AudioMixerConstant, groupNames), namesAt);
    layout.Put(root + offsetof(AudioMixerConstant, effects), uint32_t(description.effects.size()));
    layout.Link(root + offsetof(AudioMixerConstant, effects) + 8, effectsAt);
    layout.Put(root + offsetof(AudioMixerConstant, sideChainBufferCount), description.sideChainBuffers);
    layout.Put(root + offsetof(AudioMixerConstant, snapshots), uint32_t(description.snapshots.size()));
    layout.Link(root + offsetof(AudioMixerConstant, snapshots) + 8, snapshotsAt);
    layout.Put(root + offsetof(AudioMixerConstant, pluginEffectNameCount),
               uint32_t(description.pluginEffectNames.size()));
    layout.Link(root + offsetof(AudioMixerConstant, pluginEffectNames), pluginNamesAt);
    layout.Put(root + offsetof(AudioMixerConstant, exposedParameterIndices),
               uint32_t(description.exposedParameters.size()));
    layout.Link(root + offsetof(AudioMixerConstant, exposedParameterIndices) + 8, exposedAt);

    const std::vector<uint8_t>& bytes = layout.Bytes();
    // The 16-byte alignment matches the one the root was laid out with, so positions aligned
    // within the buffer are aligned in the block too.
    void* block = allocator.Allocate(bytes.size(), 16);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    if (blockSize != nullptr)
        *blockSize = bytes.size();
    return static_cast<AudioMixerConstant*>(block);
}

// Accepts null, so the result of a failed creation can be passed in directly.
void DestroyAudioMixerConstant(AudioMixerConstant* constant, kinrova::memory::Allocator& allocator)
{
    if (constant != nullptr)
        allocator.Deallocate(constant);
}
