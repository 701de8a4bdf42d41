// The type trees script fields generate, against hand-written outlines of
// the nodes the stored forms have (type names, versions, flags, alignment
// and byte sizes).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/serialization/TransferScriptFields.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/scripting/serialization/FieldShapes.h"

namespace
{
using namespace FieldShapes;

// One line per node below the root: depth, field name, type name, byte size,
// then " v<n>" for a version other than 1, " flags <hex>" for meta flags
// other than 0x800 and the alignment flags, " array" and " align".
void Outline(TypeTreeIterator node, std::string& out)
{
    // The root's children are at level 1, so the width n.m_Level - 1 gives them no indent and each
    // deeper level adds one space. The "*" in the format takes that width and pads the empty
    // string to it.
    const TypeTreeNode& n = node.GetNode();
    char line[256];
    std::snprintf(line, sizeof(line), "%*s%s %s %d", int(n.m_Level - 1), "", node.GetFieldName(),
                  node.GetTypeName(), n.m_ByteSize);
    out += line;
    if (n.m_Version != 1)
        out += " v" + std::to_string(n.m_Version);
    // The mask 0xC800 drops three bits: 0x800 and 0x4000, as described above, and 0x8000, which
    // the outline doesn't show in any form. A meta flag of 0x4900 therefore prints as " flags 100"
    // followed by " align".
    uint32_t flags = n.m_MetaFlag & ~0xC800u;
    if (flags != 0)
    {
        // The buffer can be used again here because its earlier text has already been copied into
        // out.
        std::snprintf(line, sizeof(line), " flags %x", flags);
        out += line;
    }
    if (n.m_IsArray)
        out += " array";
    if ((n.m_MetaFlag & 0x4000u) != 0)
        out += " align";
    out += '\n';
    // Children follow their parent's line depth first, so the text keeps the stored order of the
    // nodes and an expected string can pin a parent to its first child across a line break.
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
        Outline(child, out);
}

// Generates the tree for one instance and returns its outline. The last argument of the transfer
// is null, so no script cache is involved and one call shares nothing with the next.
template <class T> std::string TreeOf(T* instance)
{
    TypeTree tree;
    TypeTreeBuildTransfer transfer(tree, 0, nullptr, 0);
    // The script fields need an open parent node to go under. BeginField makes the "Base" root and
    // EndField closes it, so the transfer has to sit between the two.
    transfer.BeginField("Base", "PravikBehaviour", nullptr, 0);
    TransferScriptFieldsTypeTree(transfer, reinterpret_cast<ScriptingObjectPtr>(instance),
                                 FromPravik(pravik::ClassOf<T>()), nullptr);
    transfer.EndField();
    std::string out;
    // Starting at the root's children leaves "Base" itself out of the text, so the expected
    // strings begin with the first script field.
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
        Outline(child, out);
    return out;
}

class ScriptFieldTypeTree : public SceneTest
{
};

TEST_F(ScriptFieldTypeTree, PrimitivesAndNestedValuesGiveTheStoredNodes)
{
    // The whole text is compared, so a missing, extra or reordered node fails the test. The one-
    // and two-byte fields carry the align mark, while the four- and eight-byte ones do not. A byte
    // size of -1 marks a node whose size varies, such as a string, whose characters sit in an
    // Array child holding a size and a data node.
    EXPECT_EQ(TreeOf(pravik::New<Primitives>()), "m_Flag UInt8 1 flags 100 align\n"
                                                 "m_Other UInt8 1 flags 100 align\n"
                                                 "m_Letter UInt16 2 flags 2000000 align\n"
                                                 "m_Small SInt8 1 align\n"
                                                 "m_Byte UInt8 1 align\n"
                                                 "m_Short SInt16 2 align\n"
                                                 "m_UShort UInt16 2 align\n"
                                                 "m_Int int 4\n"
                                                 "m_UInt unsigned int 4\n"
                                                 "m_Long SInt64 8\n"
                                                 "m_ULong UInt64 8\n"
                                                 "m_Float float 4\n"
                                                 "m_Double double 8\n"
                                                 "m_Text string -1\n"
                                                 " Array Array -1 flags 1 array align\n"
                                                 "  size int 4 flags 1\n"
                                                 "  data char 1 flags 1\n"
                                                 "m_Mood int 4\n"
                                                 "m_Rank UInt8 1 align\n"); // m_Wide: no node

    // The instance is kept in a variable because the checks below look at what the transfer did to
    // it. Fixed sizes add up from the children: Point is 4 + 4 = 8 and the PPtr is 4 + 8 = 12.
    // Inner holds a string, so its own size becomes -1 too.
    auto* nested = pravik::New<Nested>();
    EXPECT_EQ(TreeOf(nested), "m_Point Point 8\n"
                              " x int 4\n"
                              " y float 4\n"
                              "m_Inner Inner -1\n"
                              " m_Value int 4\n"
                              " m_Label string -1\n"
                              "  Array Array -1 flags 1 array align\n"
                              "   size int 4 flags 1\n"
                              "   data char 1 flags 1\n"
                              " m_Point Point 8\n"
                              "  x int 4\n"
                              "  y float 4\n"
                              "m_Target PPtr<$GameObject> 12\n"
                              " m_FileID int 4 flags 1\n"
                              " m_PathID SInt64 8 flags 1\n");
    EXPECT_NE(nested->m_Inner, nullptr); // the null nested field was made
    // Making a tree leaves both counters at zero in sum, unlike a real read, after which the cache
    // tests expect m_After to be 1.
    EXPECT_EQ(nested->m_Before + nested->m_After, 0);
}

TEST_F(ScriptFieldTypeTree, EngineValueTypesCarryTheirVersionsAndFlags)
{
    // These checks look for fragments, so they prove that a node is there but not that nothing
    // else is. A fragment that spans a line break also pins which node comes next. m_Color and
    // m_Color32 share the type name ColorRGBA and differ in size and version: 16 bytes at version
    // 1 against 4 bytes at version 2.
    std::string values = TreeOf(pravik::New<Values>());
    for (const char* node :
         {"m_V2 Vector2f 8 flags 200000\n", "m_V3 Vector3f 12 flags 200000\n",
          "m_V4 Vector4f 16 flags 200000\n", "m_Rect Rectf 16 v2\n",
          "m_Rotation Quaternionf 16 flags 200000\n", "m_Matrix Matrix4x4f 64\n e00 float 4\n",
          " e12 float 4\n e13 float 4\n e20 float 4\n", "m_Bounds AABB 24\n m_Center Vector3f 12\n",
          "m_Color ColorRGBA 16 flags 200000\n r float 4\n",
          "m_Color32 ColorRGBA 4 v2\n rgba unsigned int 4\n",
          "m_Mask BitField 4 v2\n m_Bits unsigned int 4 flags 400001\n"})
        EXPECT_NE(values.find(node), std::string::npos) << node;
    std::string handles = TreeOf(pravik::New<Handles>());
    for (const char* node :
         {"m_Curve AnimationCurve -1 v2\n m_Curve vector -1 flags 1\n", "   data Keyframe 16 flags 1\n",
          " m_RotationOrder int 4 flags 1\n", "m_Gradient GradientNEW 66\n key0 ColorRGBA 4 v2 flags 1\n",
          " m_NumAlphaKeys UInt8 1 flags 1 align\n", "m_Offset RectOffset 16\n m_Left int 4\n"})
        EXPECT_NE(handles.find(node), std::string::npos) << node;

    // The module is set up before the Styles instance is made and stays in scope until the test
    // ends, so it is present for the whole transfer.
    StandInGUIModule module;
    // Alignment falls on the last bool of a run: m_WordWrap has no align mark and m_RichText right
    // after it has one. Losing that difference would shift the fields stored behind them.
    std::string styles = TreeOf(pravik::New<Styles>());
    for (const char* node :
         {"m_Style GUIStyle -1\n m_Name string -1 align\n  Array Array -1 flags 1 array align\n",
          " m_Normal GUIStyleState 28\n  m_Background PPtr<Texture2D> 12\n",
          "  m_TextColor ColorRGBA 16 flags 200000\n", " m_Border RectOffset 16\n", " m_Font PPtr<Font> 12\n",
          " m_WordWrap bool 1\n m_RichText bool 1 align\n", " m_ContentOffset Vector2f 8 flags 200000\n",
          " m_StretchHeight bool 1 align\n",
          "m_Styles vector -1\n Array Array -1 array\n  size int 4\n  data GUIStyle -1\n"})
        EXPECT_NE(styles.find(node), std::string::npos) << node;
}

TEST_F(ScriptFieldTypeTree, ArraysAndListsAreVectorsOfOneElement)
{
    // Flag 100 of m_Flags is repeated on its Array, size and data nodes. For m_Shorts the vector
    // aligns but its two-byte elements do not, so they stay packed. Arrays of script classes and
    // structs differ from the rest: the outer node takes the element's class name instead of
    // "vector", and the element is called "Generic Pravik". A Point element is still 8 bytes
    // although its container is -1.
    std::string arrays = TreeOf(pravik::New<Arrays>());
    for (const char* node :
         {"m_Flags vector -1 flags 100 align\n Array Array -1 flags 100 array align\n  size int 4 flags 100\n"
          "  data UInt8 1 flags 100\n",
          "m_Shorts vector -1 align\n Array Array -1 array\n  size int 4\n  data SInt16 2\nm_Ints vector "
          "-1\n",
          "m_Names vector -1\n Array Array -1 array\n  size int 4\n  data string -1\n"
          "   Array Array -1 flags 1 array align\n",
          "m_Points vector -1\n Array Array -1 array\n  size int 4\n  data Vector3f 12 flags 200000\n",
          "m_Tags vector -1\n", "m_Scores vector -1\n Array Array -1 array\n  size int 4\n  data int 4\n",
          "m_Inners Inner -1\n Array Array -1 array\n  size int 4\n  data Generic Pravik -1\n   m_Value int "
          "4\n",
          "m_Structs Point -1\n Array Array -1 array\n  size int 4\n  data Generic Pravik 8\n",
          "m_Targets vector -1\n Array Array -1 array\n  size int 4\n  data PPtr<$GameObject> 12\n"
          "   m_FileID int 4 flags 1\n"})
        EXPECT_NE(arrays.find(node), std::string::npos) << node;
    // The fragment checks above would not notice an extra node, so the absence of m_Jagged needs a
    // check of its own.
    EXPECT_EQ(arrays.find("m_Jagged"), std::string::npos);
}
} // namespace
