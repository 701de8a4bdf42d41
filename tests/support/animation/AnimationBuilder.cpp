/*
 * Builds the humanoids, value tables, poses and clips that animation tests feed to the runtime.
 * TestHumanoid grows a table of body nodes by the fingers, then derives paths, identifiers, rest
 * poses and joint axes from the rows. TestClipCurves packs keys, samples and constants into
 * vectors of its own and points a ClipCurves at them. TestClip uses such loose curves as a source,
 * copies everything into one contiguous block and samples the copied curves for the start and stop
 * values.
 */
#include "tests/support/animation/AnimationBuilder.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/memory/BlobAllocation.h"
#include "runtime/animation/kinrova/names/NameTables.h"
#include "runtime/animation/kinrova/skeleton/JointDoF.h"
#include "tests/support/animation/CountingAllocator.h"

namespace animation_test
{
using namespace kinrova;
using namespace kinrova::math;

namespace
{
// A node's parent is named by its row number and must come in an earlier row, since paths are
// built from the parent's finished path.
struct NodeRow
{
    const char* name;
    int32_t parent; // node index
    int32_t bone;   // human bone, -1 for none
    float x, y, z;  // rest position relative to the parent
};

// The body, then the fingers of each hand are appended after it.
const NodeRow kBody[] = {
    {"", -1, -1, 0, 0, 0},
    {"Hips", 0, kHips, 0, 1.0f, 0},
    {"LeftUpperLeg", 1, kLeftUpperLeg, 0.1f, -0.05f, 0},
    {"LeftLowerLeg", 2, kLeftLowerLeg, 0, -0.45f, 0},
    {"LeftFoot", 3, kLeftFoot, 0, -0.42f, 0},
    {"LeftToes", 4, kLeftToes, 0, -0.06f, 0.12f},
    {"RightUpperLeg", 1, kRightUpperLeg, -0.1f, -0.05f, 0},
    {"RightLowerLeg", 6, kRightLowerLeg, 0, -0.45f, 0},
    {"RightFoot", 7, kRightFoot, 0, -0.42f, 0},
    {"RightToes", 8, kRightToes, 0, -0.06f, 0.12f},
    {"Spine", 1, kSpine, 0, 0.1f, 0},
    {"Chest", 10, kChest, 0, 0.15f, 0},
    {"Neck", 11, kNeck, 0, 0.25f, 0},
    {"Head", 12, kHead, 0, 0.1f, 0},
    {"LeftEye", 13, kLeftEye, 0.03f, 0.08f, 0.08f},
    {"RightEye", 13, kRightEye, -0.03f, 0.08f, 0.08f},
    {"Jaw", 13, kJaw, 0, 0.02f, 0.05f},
    {"LeftShoulder", 11, kLeftShoulder, 0.05f, 0.2f, 0},
    {"LeftUpperArm", 17, kLeftUpperArm, 0.12f, 0, 0},
    {"LeftLowerArm", 18, kLeftLowerArm, 0.28f, 0, 0},
    {"LeftHand", 19, kLeftHand, 0.25f, 0, 0},
    {"RightShoulder", 11, kRightShoulder, -0.05f, 0.2f, 0},
    {"RightUpperArm", 21, kRightUpperArm, -0.12f, 0, 0},
    {"RightLowerArm", 22, kRightLowerArm, -0.28f, 0, 0},
    {"RightHand", 23, kRightHand, -0.25f, 0, 0},
};
constexpr int32_t kBodyNodes = int32_t(sizeof(kBody) / sizeof(kBody[0]));
// Rows of LeftHand and RightHand in kBody. A body row inserted before them shifts these numbers as
// well as the parent numbers in the table.
constexpr int32_t kHandNode[2] = {20, 24};

const float kBoneMass[kHumanBoneCount] = {0.145f, 0.12f,  0.12f,  0.05f,  0.05f,  0.01f, 0.01f, 0.1f,
                                          0.1f,   0.01f,  0.07f,  0.01f,  0.01f,  0.03f, 0.03f, 0.02f,
                                          0.02f,  0.005f, 0.005f, 0.002f, 0.002f, 0,     0,     0};
} // namespace

uint32_t Hash(const std::string& text)
{
    return NameIdentifier(text.c_str());
}

TestHumanoid::TestHumanoid(memory::Allocator& allocator) : m_Allocator(allocator)
{
    // One set of axes fewer than there are bones: the hips get none, and bone b uses set b - 1.
    m_Skeleton = CreateSkeleton(kNodeCount, kHumanBoneCount - 1, allocator);
    m_DefaultPose = CreateSkeletonPose(*m_Skeleton, allocator);
    m_GlobalPose = CreateSkeletonPose(*m_Skeleton, allocator);
    m_Human = memory::NewRecord<Human>(allocator);
    for (Hand*& hand : m_Hands)
        hand = memory::NewRecord<Hand>(allocator);

    std::vector<NodeRow> rows(std::begin(kBody), std::end(kBody));
    std::vector<std::string> names;
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t finger = 0; finger < kFingerCount; ++finger)
        {
            // The first phalange hangs from the hand, and each later one from the phalange before
            // it.
            int32_t parent = kHandNode[side];
            for (int32_t phalange = 0; phalange < kPhalangeCount; ++phalange)
            {
                const float direction = side == 0 ? 1.0f : -1.0f;
                // Fans the fingers out around finger 2: finger 0 starts at z = -0.04, finger 2 at
                // 0. Only the first phalange carries the offset, as its children inherit it.
                const float spread = 0.02f * float(finger - 2);
                // The row's name stays null because the text is made at run time. It goes into
                // `names` in the same order, so row i finds it at i - kBodyNodes.
                rows.push_back(NodeRow{nullptr, parent, -1, direction * (phalange == 0 ? 0.08f : 0.03f), 0,
                                       phalange == 0 ? spread : 0.0f});
                names.push_back(std::string(side == 0 ? "Left" : "Right") + FingerName(finger) +
                                PhalangeName(phalange));
                // The row just added becomes the parent of the next phalange, and its index is
                // also what the hand records for this joint.
                parent = int32_t(rows.size()) - 1;
                m_Hands[side]->handBoneIndex[finger * kPhalangeCount + phalange] = parent;
            }
        }

    m_Paths.resize(rows.size());
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        m_Human->boneIndex[bone] = -1;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const NodeRow& row = rows[i];
        const std::string name = row.name != nullptr ? row.name : names[i - size_t(kBodyNodes)];
        // The unnamed root adds nothing to a path: Hips is "Hips", and LeftUpperLeg below it is
        // "Hips/LeftUpperLeg".
        m_Paths[i] = row.parent <= 0 ? name : m_Paths[size_t(row.parent)] + "/" + name;
        m_Skeleton->nodes[i].parentIndex = row.parent;
        // Identifiers hash the whole path, not the node's name alone; the root keeps 0.
        m_Skeleton->ids[i] = i == 0 ? 0u : Hash(m_Paths[i]);
        m_DefaultPose->transforms[i].t = float4{row.x, row.y, row.z, 0};
        if (row.bone >= 0)
            m_Human->boneIndex[row.bone] = int32_t(i);
    }
    // Needs the parents and local transforms of all nodes, so it follows the loop that fills them.
    ComputeGlobalPose(*m_Skeleton, *m_DefaultPose, *m_GlobalPose);

    // Every bone below the hips turns in muscle space: its twist axis (X of
    // its anatomical frame) runs along the bone to its first child (or along
    // its own offset at the ends), left and right sides mirrored in the
    // swings, and all muscles at 0 give the rest pose.
    for (int32_t bone = kHips + 1; bone < kHumanBoneCount; ++bone)
    {
        // Used as an index without a check, so each bone after the hips must have a row in kBody.
        const int32_t node = m_Human->boneIndex[bone];
        int32_t child = -1;
        // The lowest-numbered child wins. The head has both eyes and the jaw as children and
        // points at LeftEye; a hand points at the first phalange of finger 0. An eye has no child
        // and falls back on its own offset.
        for (size_t i = size_t(node) + 1; i < rows.size() && child < 0; ++i)
            if (rows[i].parent == node)
                child = int32_t(i);
        const float4 along = child >= 0 ? m_DefaultPose->transforms[size_t(child)].t
                                        : m_DefaultPose->transforms[size_t(node)].t;
        // Human bones are found only in kBody rows, whose names are not null, unlike those of the
        // finger rows.
        const bool right = std::string(rows[size_t(node)].name).rfind("Right", 0) == 0;
        JointAxes& axes = m_Skeleton->axes[size_t(bone - 1)];
        axes.postQ = QuatShortestArc(float4{1, 0, 0, 0}, along);
        // Zero degrees of freedom give the rest pose (whose rotations are the identity).
        axes.preQ = axes.postQ;
        axes.sign = right ? float4{1, -1, -1, 1} : float4{1, 1, 1, 1};
        axes.limitMin = float4{-0.7f, -1.2f, -1.0f, 0};
        axes.limitMax = float4{0.7f, 1.2f, 1.0f, 0};
        // The distance to the chosen child: 0.45 for LeftUpperLeg, whose lower leg sits at y =
        // -0.45.
        axes.length = Length3(along);
        axes.type = kSwingAfterTwist;
        m_Skeleton->nodes[size_t(node)].axesIndex = bone - 1;
    }

    Human& human = *m_Human;
    // The Human only points at the skeleton, the default pose and the hands; TestHumanoid keeps
    // its own pointers to them for the destructor.
    human.rootX = XformIdentity();
    human.skeleton = m_Skeleton;
    human.skeletonPose = m_DefaultPose;
    human.leftHand = m_Hands[0];
    human.rightHand = m_Hands[1];
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        human.boneMass[bone] = kBoneMass[bone];
    human.scale = 1.0f;
    human.upperArmTwist = 0.5f;
    human.forearmTwist = 0.5f;
    human.upperLegTwist = 0.5f;
    human.lowerLegTwist = 0.5f;
    human.armStretch = 0.05f;
    human.legStretch = 0.05f;
    human.feetSpacing = 0.0f;
    human.hasLeftHand = 1;
    human.hasRightHand = 1;
    human.hasTranslationDoF = 0;
}

TestHumanoid::~TestHumanoid()
{
    // The hands, the Human, the poses and the skeleton are separate allocations, each given back
    // once to the allocator that made it.
    for (Hand* hand : m_Hands)
        memory::FreeRecord(m_Allocator, hand);
    memory::FreeRecord(m_Allocator, m_Human);
    DestroySkeletonPose(m_GlobalPose, m_Allocator);
    DestroySkeletonPose(m_DefaultPose, m_Allocator);
    DestroySkeleton(m_Skeleton, m_Allocator);
}

// Numbers the entries separately for each type, in list order. Float, bool, trigger, float get the
// positions 0, 0, 1, 1, because triggers share the bools' counter. Returns null when the constant
// cannot be allocated.
ValueArrayConstant* MakeValueConstant(memory::Allocator& allocator,
                                      std::initializer_list<std::pair<uint32_t, uint32_t>> entries)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(0, uint32_t(entries.size()), allocator);
    if (constant == nullptr)
        return nullptr;
    // One counter for each type value, so types in the list must be below 10.
    uint32_t next[10] = {};
    uint32_t i = 0;
    for (const auto& [id, type] : entries)
    {
        const uint32_t kind = type == kTriggerType ? uint32_t(kBoolType) : type;
        constant->m_ValueArray[i++] = ValueConstant{id, 0, type, next[kind]++};
    }
    return constant;
}

// The same seed gives the same pose, and the sine keeps each generated value within -0.9 to 0.9,
// so tests get varied but repeatable input.
HumanPose MakeTestHumanPose(int seed)
{
    HumanPose pose;
    std::memset(&pose, 0, sizeof(pose)); // padding too, so that poses compare byte for byte
    InitHumanPose(pose);
    const float s = float(seed);
    auto value = [s](int i) { return std::sin(0.37f * float(i) + 1.3f * s) * 0.9f; };
    auto rotation = [&](int i) {
        // The last component lies between 0.6 and 2.4, so the length is never zero when it is
        // normalized.
        return Normalize(float4{value(i), value(i + 1), value(i + 2), 1.5f + value(i + 3)});
    };
    pose.rootX = Xform{float4{value(1), 0.9f + 0.1f * value(2), value(3), 0}, rotation(4), Splat(1.0f)};
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        HumanGoal& goal = pose.goals[g];
        // A rotation reads four consecutive values, hence the step of 4: goal 0 uses 40 to 43,
        // goal 1 uses 44 to 47.
        goal.goalX =
            Xform{float4{value(10 + g), value(20 + g), value(30 + g), 0}, rotation(40 + 4 * g), Splat(1.0f)};
        goal.weightT = 0.25f * float(g + 1);
        goal.weightR = 0.2f * float(g + 1);
        goal.hintT = float4{value(60 + g), value(70 + g), value(80 + g), 0};
        goal.hintWeight = 0.1f * float(g + 1);
    }
    for (int m = 0; m < kHumanMuscleCount; ++m)
        pose.muscles[m] = value(100 + m);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.leftHandPose.doFArray[i] = value(200 + i);
        pose.rightHandPose.doFArray[i] = value(300 + i);
    }
    for (int i = 0; i < kTranslationDoFCount; ++i)
        pose.translationDoF[i] =
            float4{0.01f * value(400 + i), 0.01f * value(410 + i), 0.01f * value(420 + i), 0};
    pose.lookAtPosition = float4{value(500), value(501), value(502), 0};
    pose.lookAtWeight = float4{0.5f, 0.2f, 0.6f, 0.9f};
    return pose;
}

// Each frame becomes its time, its key count and five words for each key, so a frame of two keys
// takes 12 words. The curves point into this object's vectors, which must outlive them and not be
// resized.
TestClipCurves::TestClipCurves(uint32_t streamedCount, const std::vector<Frame>& frames, uint32_t denseCount,
                               float framesPerSecond, float firstFrameTime, std::vector<float> denseSamples,
                               std::vector<float> constants)
    : m_Dense(std::move(denseSamples)), m_Constants(std::move(constants)), m_Curves(new ClipCurves{})
{
    for (const Frame& frame : frames)
    {
        uint32_t word;
        // Copies the float's bits; an assignment would convert the time to a whole number.
        std::memcpy(&word, &frame.time, 4);
        m_Stream.push_back(word);
        m_Stream.push_back(uint32_t(frame.keys.size()));
        for (const StreamedKey& key : frame.keys)
        {
            uint32_t words[5];
            std::memcpy(words, &key, sizeof(words));
            m_Stream.insert(m_Stream.end(), words, words + 5);
        }
    }
    ClipCurves& curves = *m_Curves;
    // Set only after the last frame is packed, since a growing vector may move its storage.
    curves.streamed.streamDataCount = uint32_t(m_Stream.size());
    curves.streamed.streamData = m_Stream.empty() ? nullptr : m_Stream.data();
    curves.streamed.curveCount = streamedCount;
    curves.dense.curveCount = denseCount;
    // Six samples of two curves make three frames. The test for zero curves avoids a division by
    // zero.
    curves.dense.frameCount = denseCount > 0 ? uint32_t(m_Dense.size() / denseCount) : 0;
    curves.dense.framesPerSecond = framesPerSecond;
    curves.dense.firstFrameTime = firstFrameTime;
    curves.dense.sampleCount = uint32_t(m_Dense.size());
    curves.dense.samples = m_Dense.empty() ? nullptr : m_Dense.data();
    curves.constant.valueCount = uint32_t(m_Constants.size());
    curves.constant.values = m_Constants.empty() ? nullptr : m_Constants.data();
}

namespace
{
// The next multiple of a that is not below n: with a = 16, 20 becomes 32 and 32 stays 32.
size_t RoundUp(size_t n, size_t a)
{
    return (n + a - 1) / a * a;
}
} // namespace

// Lays the clip out in one block: the motion constant, the curves, the streamed words, dense
// samples, constants, start and stop pairs, then the optional references. Each part begins at a
// multiple of 16 bytes, and the pointers between parts lead into the same block.
TestClip::TestClip(const Description& d)
{
    // The curves laid out on their own first, to sample the start and stop values.
    TestClipCurves loose(d.streamedCount, d.frames, d.denseCount, d.framesPerSecond, d.firstFrameTime,
                         d.denseSamples, d.constants);
    const uint32_t count = loose.Curves().CurveCount();
    const size_t curvesAt = RoundUp(sizeof(ClipMotionConstant), 16);
    const size_t streamAt = RoundUp(curvesAt + sizeof(ClipCurves), 16);
    const size_t denseAt = RoundUp(streamAt + loose.Stream().size() * 4, 16);
    const size_t constantsAt = RoundUp(denseAt + d.denseSamples.size() * 4, 16);
    const size_t pairsAt = RoundUp(constantsAt + d.constants.size() * 4, 16);
    const size_t referencesAt = RoundUp(pairsAt + count * sizeof(StartStopValue), 16);
    m_Size = RoundUp(referencesAt + (d.references ? count * 4 : 0), 16);
    // The size is already a multiple of 16, so whole float4 elements cover it exactly, and they
    // start out zeroed.
    m_Block.assign(m_Size / 16, math::float4{0, 0, 0, 0});
    uint8_t* bytes = Bytes();

    ClipMotionConstant& constant = Constant();
    InitHumanPose(constant.stopToStartPose);
    constant.bodyStart = constant.leftFootStart = constant.rightFootStart = XformIdentity();
    // -1 marks a human curve the description does not map; if it maps one twice, the later entry
    // stands.
    for (int32_t& index : constant.humanCurveIndex)
        index = -1;
    for (const auto& [human, curve] : d.humanCurves)
        constant.humanCurveIndex[human] = curve;
    constant.windowStart = d.windowStart;
    constant.windowEnd = d.windowEnd;
    constant.looping = d.looping;

    auto* curves = reinterpret_cast<ClipCurves*>(bytes + curvesAt);
    *curves = ClipCurves{};
    curves->streamed.streamDataCount = loose.Curves().streamed.streamDataCount;
    curves->streamed.curveCount = d.streamedCount;
    if (!loose.Stream().empty())
    {
        std::memcpy(bytes + streamAt, loose.Stream().data(), loose.Stream().size() * 4);
        curves->streamed.streamData = reinterpret_cast<uint32_t*>(bytes + streamAt);
    }
    // Brings the counts and timing over, but also a pointer into `loose`, which ends with this
    // constructor. The pointer is therefore cleared and then aimed at the block's own copy.
    curves->dense = loose.Curves().dense;
    curves->dense.samples = nullptr;
    if (!d.denseSamples.empty())
    {
        std::memcpy(bytes + denseAt, d.denseSamples.data(), d.denseSamples.size() * 4);
        curves->dense.samples = reinterpret_cast<float*>(bytes + denseAt);
    }
    curves->constant.valueCount = uint32_t(d.constants.size());
    if (!d.constants.empty())
    {
        std::memcpy(bytes + constantsAt, d.constants.data(), d.constants.size() * 4);
        curves->constant.values = reinterpret_cast<float*>(bytes + constantsAt);
    }
    constant.curves = curves;

    CountingAllocator allocator;
    ClipSampleMemory* memory = CreateClipSampleMemory(*curves, count, allocator);
    auto* pairs = reinterpret_cast<StartStopValue*>(bytes + pairsAt);
    // Samples the curves already placed in the block, so their data pointers must be set by now.
    // All starts are taken before any stop, so the sample time changes just once between the two
    // passes.
    for (uint32_t i = 0; i < count; ++i)
        pairs[i].start = SampleClipCurve(*curves, d.windowStart, *memory, i);
    for (uint32_t i = 0; i < count; ++i)
        pairs[i].stop = SampleClipCurve(*curves, d.windowEnd, *memory, i);
    DestroyClipSampleMemory(memory, allocator);
    constant.startStopCount = count;
    if (count > 0)
        constant.startStopValues = pairs;
    if (d.references)
    {
        auto* references = reinterpret_cast<float*>(bytes + referencesAt);
        // Each curve's reference is its value at the window's start, copied from the pairs, which
        // must be filled first.
        for (uint32_t i = 0; i < count; ++i)
            references[i] = pairs[i].start;
        constant.referenceCount = count;
        constant.referenceValues = references;
    }
}
} // namespace animation_test
