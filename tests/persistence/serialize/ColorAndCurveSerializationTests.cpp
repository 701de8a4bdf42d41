/*
 * Checks how gradients, colours and animation curves look in serialized form and what reading them
 * back does to their state. Each test puts a value in a Holder, builds a type tree from it and
 * inspects names, versions, flags and sizes of the nodes. The gradient and curve tests also write
 * the holder to bytes. Those bytes are then read back directly, through the type tree or in the
 * other byte order, to show that the value is brought into a usable state on read and not just
 * filled in.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/color/Gradient.h"
#include "runtime/foundation/curves/AnimationCurve.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serialize/TransferUtility.h"

namespace
{
// Gives the value a parent to be transferred from, so the tests find its node as the first child
// of the tree's root.
template <class T> struct Holder
{
    T value;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};
} // namespace

TEST(GradientSerialization, TypeTreeOfGradientNEW)
{
    Holder<Gradient> holder;
    TypeTree tree;
    GenerateTypeTreeOf(holder, "Holder", tree);
    TypeTreeIterator gradient = tree.Root().FirstChild();
    EXPECT_STREQ(gradient.GetTypeName(), "GradientNEW");
    TypeTreeIterator key0 = gradient.FirstChild();
    EXPECT_STREQ(key0.GetFieldName(), "key0");
    EXPECT_STREQ(key0.GetTypeName(), "ColorRGBA");
    EXPECT_EQ(key0.GetNode().m_Version, 2);
    EXPECT_EQ(key0.GetNode().m_MetaFlag, 1u);
    EXPECT_STREQ(key0.FirstChild().GetFieldName(), "rgba");
    EXPECT_STREQ(key0.FirstChild().GetTypeName(), "unsigned int");
    // Children are indexed in stream order: keys take 0 to 7, colour times start at 8, alpha times
    // at 16, and the two counts are 24 and 25.
    TypeTreeIterator ctime0 = gradient.Child(8);
    EXPECT_STREQ(ctime0.GetFieldName(), "ctime0");
    EXPECT_STREQ(ctime0.GetTypeName(), "UInt16");
    TypeTreeIterator alphaKeys = gradient.Child(25);
    EXPECT_STREQ(alphaKeys.GetFieldName(), "m_NumAlphaKeys");
    EXPECT_STREQ(alphaKeys.GetTypeName(), "UInt8");
    EXPECT_EQ(alphaKeys.GetNode().m_MetaFlag, 1u | 0x4000u);
    // Eight 4-byte keys, sixteen 2-byte times and two 1-byte counts give 66 bytes. The node size
    // excludes the tail padding that brings the written stream to 68.
    EXPECT_EQ(gradient.GetNode().m_ByteSize, 8 * 4 + 16 * 2 + 2);

    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(holder, bytes));
    EXPECT_EQ(bytes.size(), 68u);
}

TEST(GradientSerialization, EveryReadRepairsMissingKeys)
{
    Holder<Gradient> stored;
    // One colour key is too few to blend between. The green in the unused second slot must not
    // survive: the repair copies the red key there and spreads the times to 0 and 65535, dropping
    // the stored 100.
    stored.value.m_NumColorKeys = 1;
    stored.value.keys[0] = ColorRGBA(255, 0, 0, 255);
    stored.value.keys[1] = ColorRGBA(0, 255, 0, 255);
    stored.value.colorTimes[0] = 100;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(stored, bytes));
    TypeTree tree;
    GenerateTypeTreeOf(stored, "Holder", tree);

    for (int variant = 0; variant < 3; ++variant)
    {
        Holder<Gradient> loaded;
        if (variant == 0)
        {
            ASSERT_TRUE(ReadValueFromBytes(loaded, bytes.data(), bytes.size()));
        }
        else if (variant == 1)
        {
            // The tree describes the same layout as the bytes, so this route differs from the
            // first only in going through the tolerant reader.
            ASSERT_TRUE(ReadValueTolerant(loaded, "Holder", tree, bytes.data(), bytes.size()));
        }
        else
        {
            // The other byte order: keys reversed as 32-bit words, times as 16-bit words.
            dynamic_array<uint8_t> swapped = bytes;
            // The keys fill bytes 0 to 31 and the times bytes 32 to 63. The two counts after them
            // are single bytes and need no swap.
            for (int i = 0; i < 8; ++i)
                std::reverse(swapped.data() + 4 * i, swapped.data() + 4 * i + 4);
            for (int i = 0; i < 16; ++i)
                std::reverse(swapped.data() + 32 + 2 * i, swapped.data() + 34 + 2 * i);
            ASSERT_TRUE(ReadValueFromBytes(loaded, swapped.data(), swapped.size(), 0x200, true));
        }
        EXPECT_EQ(loaded.value.m_NumColorKeys, 2) << variant;
        EXPECT_EQ(loaded.value.keys[0], ColorRGBA(255, 0, 0, 255)) << variant;
        EXPECT_EQ(loaded.value.keys[1].r, 255) << variant;
        EXPECT_EQ(loaded.value.keys[1].g, 0) << variant;
        EXPECT_EQ(loaded.value.colorTimes[0], 0) << variant;
        EXPECT_EQ(loaded.value.colorTimes[1], 65535) << variant;
    }
}

TEST(ColorSerialization, FloatColourNodeCarriesItsFlag)
{
    Holder<ColorRGBAf> holder;
    TypeTree tree;
    GenerateTypeTreeOf(holder, "Holder", tree);
    TypeTreeIterator color = tree.Root().FirstChild();
    EXPECT_STREQ(color.GetTypeName(), "ColorRGBA");
    EXPECT_EQ(color.GetNode().m_MetaFlag, 0x200000u);
    // The flag belongs to the colour node alone and is not handed down to its components.
    EXPECT_EQ(color.FirstChild().GetNode().m_MetaFlag, 0u);
    EXPECT_EQ(color.GetNode().m_ByteSize, 16);
}

TEST(AnimationCurveSerialization, LayoutAndCacheResetOnRead)
{
    Holder<AnimationCurve> holder;
    holder.value.AddKey(Keyframe(0, 0));
    holder.value.AddKey(Keyframe(1, 1));
    holder.value.m_PostInfinity = AnimationCurve::kRepeat;
    TypeTree tree;
    GenerateTypeTreeOf(holder, "Holder", tree);
    TypeTreeIterator curve = tree.Root().FirstChild();
    EXPECT_STREQ(curve.GetTypeName(), "AnimationCurve");
    EXPECT_EQ(curve.GetNode().m_Version, 2);
    TypeTreeIterator keys = curve.FirstChild();
    EXPECT_STREQ(keys.GetFieldName(), "m_Curve");
    EXPECT_STREQ(keys.GetTypeName(), "vector");
    EXPECT_EQ(keys.GetNode().m_MetaFlag, 1u);
    // The first child is the array node, whose child 0 is the size and child 1 the element.
    TypeTreeIterator key = keys.FirstChild().Child(1);
    EXPECT_STREQ(key.GetTypeName(), "Keyframe");
    EXPECT_EQ(key.GetNode().m_ByteSize, 16);
    EXPECT_STREQ(curve.Child(3).GetFieldName(), "m_RotationOrder");

    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(holder, bytes));
    Holder<AnimationCurve> loaded;
    // Evaluating before the read gives the curve a chance to cache a result, which the read must
    // then discard.
    loaded.value.Evaluate(0.5f);
    ASSERT_TRUE(ReadValueTolerant(loaded, "Holder", tree, bytes.data(), bytes.size()));
    EXPECT_EQ(loaded.value.m_Cache.time, std::numeric_limits<float>::infinity());
    EXPECT_EQ(loaded.value.GetKeyCount(), 2);
    EXPECT_EQ(loaded.value.m_PostInfinity, AnimationCurve::kRepeat);
    // Repeating over the range 0 to 1 turns 1.25 into 0.25. With flat tangents the curve is 3t² -
    // 2t³, so 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(loaded.value.Evaluate(1.25f), 0.15625f);
}
