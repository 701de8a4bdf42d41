/*
 * Exercises the canvas, group and renderer components one rule at a time on small hierarchies
 * built by the fixture. Setters change a component at once and leave pending bits on the renderers
 * they affect; UpdateFrame then consumes those bits and rebuilds the instruction lists. Tests that
 * look at bits therefore run a frame first, to start from zero, and tests that look at lists or
 * depths run one after the change. The storage tests read the type tree for field order and flags,
 * then write an object and read it into a second one.
 */
#include <cmath>
#include <string>
#include <vector>

#include "runtime/graphics/camera/Camera.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
#include "runtime/persistence/typetree/TypeTree.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/ReportCapture.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

using namespace UI;

namespace
{
// The name and type are copied into strings because the tree they come from is gone once
// FieldsAfter returns.
struct FieldNode
{
    std::string name;
    std::string type;
    uint32_t metaFlag;
};

// The fields under the root after the behaviour's own, in order.
std::vector<FieldNode> FieldsAfter(Object& object, const char* lastInherited)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    std::vector<FieldNode> fields;
    // A null name starts the list at the very first field. A name that never turns up leaves the
    // list empty.
    bool after = lastInherited == nullptr;
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
    {
        // The collecting branch comes first, so the field that matches only opens the list and is
        // not in it.
        if (after)
            fields.push_back({child.GetFieldName(), child.GetTypeName(), child.GetNode().m_MetaFlag});
        else if (std::string(child.GetFieldName()) == lastInherited)
            after = true;
    }
    return fields;
}

using CanvasComponentTest = CanvasTest;
} // namespace

TEST_F(CanvasComponentTest, ANewCanvasHasTheDocumentedDefaults)
{
    GameObject& holder = MakeObject("Holder", nullptr);
    EngineString error;
    // The component is made by its class name and comes back as a general pointer, hence the cast.
    // No fixture helper has touched it, so the values below are those of a bare component.
    Canvas& canvas = *static_cast<Canvas*>(AddComponentByName(holder, "Canvas", error));
    EXPECT_EQ(canvas.GetRenderMode(), kWorldSpace);
    EXPECT_EQ(canvas.GetPlaneDistance(), 100.0f);
    EXPECT_EQ(canvas.GetScaleFactor(), 1.0f);
    EXPECT_EQ(canvas.GetReferencePixelsPerUnit(), 100.0f);
    EXPECT_TRUE(canvas.GetReceivesEvents());
    EXPECT_FALSE(canvas.GetPixelPerfect());
    EXPECT_EQ(canvas.GetSortingBucketNormalizedSize(), 0.0f);
    // A stored size of 0 means "use the default": the getter above returns the 0 unchanged, and
    // the effective size is a tenth.
    EXPECT_FLOAT_EQ(canvas.GetEffectiveBucketSize(), 0.1f);
    EXPECT_EQ(canvas.GetHideFlags(), 0);
    // A 100 x 100 rectangle with a bucket of a tenth gives cells of 10.
    EXPECT_EQ(canvas.GetDepthCellSize(), 10);
    // 0.005 x 100 = 0.5, which would be less than one whole unit per cell.
    canvas.SetSortingBucketNormalizedSize(0.005f);
    EXPECT_EQ(canvas.GetDepthCellSize(), 1) << "cells are at least 1";
}

TEST_F(CanvasComponentTest, ACameraModeWithoutALiveCameraBehavesAsOverlay)
{
    Canvas& canvas = MakeCanvas("UI", kScreenSpaceCamera);
    // The fallback affects only the effective mode. The stored one keeps the choice, so a camera
    // set later takes effect without choosing the mode again.
    EXPECT_EQ(canvas.GetEffectiveRenderMode(), kScreenSpaceOverlay);
    EXPECT_EQ(canvas.GetRenderMode(), kScreenSpaceCamera);
    UpdateFrame();
    // Driven as an overlay: the screen's size, its centre as position.
    EXPECT_EQ(RectOf(canvas).GetSizeDelta(), Vector2f(800, 600));
    EXPECT_EQ(RectOf(canvas).GetLocalPosition(), Vector3f(400, 300, 0));

    GameObject& eye = MakeObject("Eye", nullptr);
    EngineString error;
    Camera* camera = static_cast<Camera*>(AddComponentByName(eye, "Camera", error));
    ASSERT_NE(camera, nullptr) << error.c_str();
    canvas.SetCamera(camera);
    // No frame has run since the camera was set: the effective mode is worked out when asked for.
    EXPECT_EQ(canvas.GetEffectiveRenderMode(), kScreenSpaceCamera);
}

TEST_F(CanvasComponentTest, SettersClampTruncateAndIgnoreAsTheirRulesSay)
{
    Canvas& canvas = MakeCanvas("UI");
    canvas.SetScaleFactor(0.0f);
    EXPECT_FLOAT_EQ(canvas.GetScaleFactor(), 1e-4f);
    // NaN fails every comparison, so a plain clamp could let it through; the earlier value must
    // still be there afterwards.
    canvas.SetScaleFactor(NAN);
    EXPECT_FLOAT_EQ(canvas.GetScaleFactor(), 1e-4f) << "NaN is ignored";
    // The consistency check has a higher floor than the setter: 0.001 against 0.0001. A scale the
    // setter accepted can therefore still rise here.
    canvas.CheckConsistency();
    EXPECT_FLOAT_EQ(canvas.GetScaleFactor(), 0.001f) << "a consistency check raises the scale";
    canvas.SetReferencePixelsPerUnit(-3.0f);
    EXPECT_FLOAT_EQ(canvas.GetReferencePixelsPerUnit(), 1e-4f);

    // The order keeps its low 16 bits, read as signed, instead of being clamped: 70000 - 65536 =
    // 4464, and 40000 - 65536 = -25536.
    const struct
    {
        int32_t set;
        int16_t read;
    } orders[] = {{70000, 4464}, {40000, -25536}, {-5, -5}, {32767, 32767}};
    for (const auto& row : orders)
    {
        canvas.SetSortingOrder(row.set);
        EXPECT_EQ(canvas.GetSortingOrder(), row.read) << row.set;
    }

    // The layer is set on a root overlay canvas, where the call is ignored and the layer stays 0.
    canvas.SetSortingLayerID(12345);
    EXPECT_EQ(canvas.GetSortingLayerID(), 0) << "an overlay canvas keeps its layer";
    canvas.SetOverrideSorting(true);
    EXPECT_FALSE(canvas.GetOverrideSorting()) << "a root canvas never overrides";
}

TEST_F(CanvasComponentTest, ANestedCanvasReadsAndKeepsItsSortingRootsValues)
{
    Canvas& root = MakeCanvas("Root");
    root.SetSortingOrder(7);
    Canvas& nested = MakeNestedCanvas("Nested", ObjectOf(root));
    ASSERT_EQ(nested.GetParentCanvas(), &root);
    EXPECT_FALSE(nested.IsRootCanvas());
    ASSERT_EQ(root.GetChildCanvases().size(), 1u);
    // The manager lists only canvases that sort on their own. A nested one is reached through its
    // root's child list, and it is in one of the two places at a time.
    EXPECT_FALSE(GetCanvasManagerPtr()->Contains(nested));

    // Without override the setter drops the value, and the getter answers with the root's 7.
    nested.SetSortingOrder(3);
    EXPECT_EQ(nested.GetSortingOrder(), 7) << "ignored without override";
    // Overriding moves the canvas from its root's child list into the manager's list; from here on
    // it keeps an order of its own.
    nested.SetOverrideSorting(true);
    EXPECT_TRUE(GetCanvasManagerPtr()->Contains(nested));
    EXPECT_TRUE(root.GetChildCanvases().empty());
    nested.SetSortingOrder(3);
    EXPECT_EQ(nested.GetSortingOrder(), 3);
    nested.SetOverrideSorting(false);
    EXPECT_FALSE(GetCanvasManagerPtr()->Contains(nested));
    EXPECT_EQ(root.GetChildCanvases().size(), 1u);
    // With override off again the root's 7 shows through, not the 3 set a moment ago.
    EXPECT_EQ(nested.GetSortingOrder(), 7);
    EXPECT_EQ(nested.GetScaleFactor(), root.GetScaleFactor());
}

TEST_F(CanvasComponentTest, ACanvasUnderADisabledCanvasTakesTheNextEnabledOneAbove)
{
    Canvas& top = MakeCanvas("Top");
    Canvas& middle = MakeNestedCanvas("Middle", ObjectOf(top));
    Canvas& bottom = MakeNestedCanvas("Bottom", ObjectOf(middle));
    EXPECT_EQ(bottom.GetParentCanvas(), &middle);
    // The change reaches the canvases below at once, without a frame. Bottom skips Middle and
    // finds Top, while Middle, being disabled, has no parent at all.
    middle.SetEnabled(false);
    EXPECT_EQ(bottom.GetParentCanvas(), &top);
    EXPECT_EQ(middle.GetParentCanvas(), nullptr);
    // Enabling puts Middle back between the two, so both links must be found anew: Bottom's to
    // Middle and Middle's to Top.
    middle.SetEnabled(true);
    EXPECT_EQ(bottom.GetParentCanvas(), &middle);
    EXPECT_EQ(middle.GetParentCanvas(), &top);
}

TEST_F(CanvasComponentTest, OverlayCanvasesEnterTheListAfterEqualOrdersAndBeforeGreaterOnes)
{
    Canvas& first = MakeCanvas("First");
    first.SetSortingOrder(5);
    Canvas& second = MakeCanvas("Second");
    second.SetSortingOrder(5);
    Canvas& third = MakeCanvas("Third");
    // The order is changed while the canvas is out of the list, so that enabling it has to find
    // the right place: 3 goes before both 5s.
    third.SetEnabled(false);
    third.SetSortingOrder(3);
    third.SetEnabled(true);
    CanvasManager& manager = *GetCanvasManagerPtr();
    EXPECT_EQ(manager.IndexOf(third), 0);
    EXPECT_EQ(manager.IndexOf(first), 1);
    // Equal orders keep the sequence in which they got there: Second reached 5 after First.
    EXPECT_EQ(manager.IndexOf(second), 2);
    second.SetEnabled(false);
    // A canvas that is not in the list gives the list's length and not -1, so a caller must
    // compare the result with the size before using it as an index.
    EXPECT_EQ(manager.IndexOf(second), int(manager.GetCanvases().size())) << "absent: the list length";
}

TEST_F(CanvasComponentTest, TheCanvasStoresItsFieldsInTheDocumentedOrderAndFlags)
{
    Canvas& canvas = MakeCanvas("UI");
    const std::vector<FieldNode> fields = FieldsAfter(canvas, "m_Enabled");
    // Order, names and types make up the stored layout, so moving a row here means that the saved
    // form has changed. The sorting order and target display are stored narrower than an int.
    const FieldNode expected[] = {
        {"m_RenderMode", "int", 0},
        {"m_Camera", "PPtr<Camera>", 0x800},
        {"m_PlaneDistance", "float", 0},
        {"m_PixelPerfect", "bool", 0},
        {"m_ReceivesEvents", "bool", 0},
        {"m_OverrideSorting", "bool", 0},
        {"m_OverridePixelPerfect", "bool", 0},
        {"m_SortingBucketNormalizedSize", "float", 0x4000},
        {"m_SortingLayerID", "int", 1},
        {"m_SortingOrder", "SInt16", 1},
        {"m_TargetDisplay", "SInt8", 1},
    };
    ASSERT_EQ(fields.size(), std::size(expected));
    for (size_t i = 0; i < fields.size(); ++i)
    {
        EXPECT_EQ(fields[i].name, expected[i].name);
        EXPECT_EQ(fields[i].type, expected[i].type) << expected[i].name;
        // The mask 0x4801 keeps just the three flags the table speaks of, 0x4000, 0x800 and 1;
        // other bits of a field are left out of the comparison.
        EXPECT_EQ(fields[i].metaFlag & 0x4801, expected[i].metaFlag) << expected[i].name;
    }

    // The values differ from a new canvas's defaults, so a field that was not stored or not read
    // shows up below.
    canvas.SetRenderMode(kScreenSpaceCamera);
    canvas.SetPlaneDistance(42.0f);
    canvas.SetSortingBucketNormalizedSize(0.25f);
    canvas.SetTargetDisplay(1);
    canvas.SetPixelPerfect(true);
    const dynamic_array<uint8_t> file = WriteObjectFile(canvas);
    // The second object is made only to be read into. It belongs to no game object and is
    // destroyed by hand at the end.
    Canvas* read = CreateScratchObject<Canvas>();
    ReadObjectFileInto(file, *read);
    EXPECT_EQ(read->GetRenderMode(), kScreenSpaceCamera);
    EXPECT_EQ(read->GetPlaneDistance(), 42.0f);
    EXPECT_EQ(read->GetSortingBucketNormalizedSize(), 0.25f);
    EXPECT_EQ(read->GetTargetDisplay(), 1);
    EXPECT_TRUE(read->GetPixelPerfect());
    DestroyObjectWithChecks(read, true);
}

TEST_F(CanvasComponentTest, TheGroupStoresFourFlaggedFieldsAndClampsOnLoad)
{
    GameObject& holder = MakeObject("Group", nullptr);
    EngineString error;
    CanvasGroup& group = *static_cast<CanvasGroup*>(AddComponentByName(holder, "CanvasGroup", error));
    const std::vector<FieldNode> fields = FieldsAfter(group, "m_Enabled");
    const char* names[] = {"m_Alpha", "m_Interactable", "m_BlocksRaycasts", "m_IgnoreParentGroups"};
    ASSERT_EQ(fields.size(), std::size(names));
    for (size_t i = 0; i < fields.size(); ++i)
    {
        EXPECT_EQ(fields[i].name, names[i]);
        EXPECT_NE(fields[i].metaFlag & 0x800, 0u) << names[i];
    }
    group.SetAlpha(0.25f);
    group.SetIgnoreParentGroups(true);
    const dynamic_array<uint8_t> file = WriteObjectFile(group);
    CanvasGroup* read = CreateScratchObject<CanvasGroup>();
    ReadObjectFileInto(file, *read);
    EXPECT_EQ(read->GetAlpha(), 0.25f);
    EXPECT_TRUE(read->GetIgnoreParentGroups());
    // Interactable was never set here, so this checks that a value left at its default also comes
    // through the file.
    EXPECT_TRUE(read->GetInteractable());
    DestroyObjectWithChecks(read, true);

    // The renderer stores only its component part.
    CanvasRenderer& renderer = MakeElement("Element", holder);
    // The renderer's fields end with the one from its component base, so its colour, mesh and
    // materials have to be set again after loading.
    EXPECT_TRUE(FieldsAfter(renderer, "m_GameObject").empty());
}

TEST_F(CanvasComponentTest, GroupAlphaIsComparedBeforeClampingAndNotifiesTheSubTree)
{
    Canvas& canvas = MakeCanvas("UI");
    GameObject& panel = MakeObject("Panel", &ObjectOf(canvas));
    EngineString error;
    CanvasGroup& group = *static_cast<CanvasGroup*>(AddComponentByName(panel, "CanvasGroup", error));
    CanvasRenderer& element = MakeElement("Element", panel);
    // Creating the components leaves bits pending. The frame clears them, so that those seen below
    // come from the group alone.
    UpdateFrame();
    ASSERT_EQ(element.GetPendingChanges(), 0);

    // The raw 1.5 is compared with the stored 1, found different and announced, and only then cut
    // down to 1. Clamping first would make this call do nothing.
    group.SetAlpha(1.5f);
    EXPECT_EQ(group.GetAlpha(), 1.0f);
    EXPECT_NE(element.GetPendingChanges() & kChangedGroupAlpha, 0) << "1.5 differs from 1: notified";
    UpdateFrame();
    group.SetAlpha(1.0f);
    EXPECT_EQ(element.GetPendingChanges(), 0) << "unchanged: nothing";

    group.SetAlpha(0.5f);
    // The product is worked out from the groups on request, so no frame is needed between the
    // setter and this read.
    EXPECT_FLOAT_EQ(GetRendererGroupAlpha(element), 0.5f);
    // A disabled group drops out of the product, which returns to 1, though its alpha of 0.5 is
    // kept.
    group.SetEnabled(false);
    EXPECT_NE(element.GetPendingChanges() & kChangedGroupAlpha, 0) << "disabling notifies";
    EXPECT_FLOAT_EQ(GetRendererGroupAlpha(element), 1.0f) << "a disabled group is skipped";
    EXPECT_FALSE(group.GetIgnoreParentGroups());
    EXPECT_TRUE(group.GetBlocksRaycasts()) << "its flags stay readable";
}

TEST_F(CanvasComponentTest, AGroupThatIgnoresItsParentsEndsTheProduct)
{
    Canvas& canvas = MakeCanvas("UI");
    GameObject& outer = MakeObject("Outer", &ObjectOf(canvas));
    GameObject& inner = MakeObject("Inner", &outer);
    EngineString error;
    auto& outerGroup = *static_cast<CanvasGroup*>(AddComponentByName(outer, "CanvasGroup", error));
    auto& innerGroup = *static_cast<CanvasGroup*>(AddComponentByName(inner, "CanvasGroup", error));
    CanvasRenderer& element = MakeElement("Element", inner);
    outerGroup.SetAlpha(0.5f);
    innerGroup.SetAlpha(0.5f);
    // 0.5 x 0.5: the alphas of all groups above the element are multiplied.
    EXPECT_FLOAT_EQ(GetRendererGroupAlpha(element), 0.25f);
    // The walk up ends after the inner group, whose own 0.5 still counts; only the groups above it
    // are left out.
    innerGroup.SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(GetRendererGroupAlpha(element), 0.5f);
}

TEST_F(CanvasComponentTest, RendererSettersRecordTheirPendingBits)
{
    Canvas& canvas = MakeCanvas("UI");
    CanvasRenderer& element = MakeElement("Element", ObjectOf(canvas));
    UpdateFrame();
    ASSERT_EQ(element.GetCanvas(), &canvas);
    ASSERT_EQ(element.GetPendingChanges(), 0);
    CanvasManager& manager = *GetCanvasManagerPtr();

    // Colour is not compared with the old value, unlike the clip, the material count and the cull
    // state in the table below.
    element.SetColor(element.GetColor());
    EXPECT_EQ(element.GetPendingChanges(), 0x840) << "the same colour still queues";
    EXPECT_TRUE(manager.IsRendererDirty(&canvas, element));
    UpdateFrame();

    // The rows run in order on one renderer and lean on each other: "same clip" and "clip off
    // again" expect 0 because the row before already made the change. All rows that record
    // something include 0x800. Clear's 0xC6D joins the mesh's 0x825, the materials' 0x8 and the
    // colour's 0x40, and adds 0x400.
    const struct
    {
        const char* what;
        void (*change)(CanvasRenderer&);
        uint16_t bits;
    } rows[] = {
        {"clip on", [](CanvasRenderer& r) { r.EnableRectClipping(Rectf(0, 0, 10, 10)); }, 0x810},
        {"same clip", [](CanvasRenderer& r) { r.EnableRectClipping(Rectf(0, 0, 10, 10)); }, 0},
        {"clip off", [](CanvasRenderer& r) { r.DisableRectClipping(); }, 0x810},
        {"clip off again", [](CanvasRenderer& r) { r.DisableRectClipping(); }, 0},
        {"materials", [](CanvasRenderer& r) { r.SetMaterialCount(2); }, 0x808},
        {"same count", [](CanvasRenderer& r) { r.SetMaterialCount(2); }, 0},
        {"cull", [](CanvasRenderer& r) { r.SetCull(true); }, 0xA00},
        {"same cull", [](CanvasRenderer& r) { r.SetCull(true); }, 0},
        {"mesh", [](CanvasRenderer& r) { r.SetMesh(nullptr); }, 0x825},
        {"clear", [](CanvasRenderer& r) { r.Clear(); }, 0xC6D},
        {"pop", [](CanvasRenderer& r) { r.SetHasPopInstruction(true); }, 0},
    };
    for (const auto& row : rows)
    {
        row.change(element);
        // Only the low twelve bits are compared. The frame that follows empties them, so each row
        // sees nothing but its own.
        EXPECT_EQ(element.GetPendingChanges() & 0xFFF, row.bits) << row.what;
        UpdateFrame();
    }
    EXPECT_EQ(element.GetMaterialCount(), 0) << "clear empties the materials";
    // The pop row came after the clear and recorded no bit, so the flag itself is the only sign
    // that it took effect.
    EXPECT_TRUE(element.GetHasPopInstruction());

    RectOf(element).SetLocalPosition(Vector3f(5, 0, 0));
    EXPECT_TRUE(element.GetHasMoved());
    EXPECT_EQ(element.GetPendingChanges() & 0x813, 0x813);
}

TEST_F(CanvasComponentTest, MaterialIndicesOutsideTheListAreLoggedAndChangeNothing)
{
    Canvas& canvas = MakeCanvas("UI");
    CanvasRenderer& element = MakeElement("Element", ObjectOf(canvas));
    Material& material = MakeMaterial("M");
    element.SetMaterialCount(2);
    ReportCapture reports;
    // With a count of 2 the valid indices are 0 and 1. One index just past the end and one below
    // zero, each tried on both setters, give the four reports.
    for (int index : {2, -1})
    {
        EXPECT_FALSE(element.SetMaterial(&material, index));
        EXPECT_FALSE(element.SetPopMaterial(&material, index));
    }
    EXPECT_EQ(reports.CountContaining("Failed setting material. Index is out of bounds."), 4);
    EXPECT_TRUE(element.SetMaterial(&material, 1));
    EXPECT_EQ(element.GetMaterialID(1), material.GetInstanceID());
    // The refused calls left slot 0 alone, and an empty slot reads as ID 0.
    EXPECT_EQ(element.GetMaterialID(0), 0);
}

TEST_F(CanvasComponentTest, AMeshOfMoreThanEightSubMeshesIsWarnedAboutAndCut)
{
    Canvas& canvas = MakeCanvas("UI");
    CanvasRenderer& element = MakeElement("Element", ObjectOf(canvas));
    Mesh& mesh = MakeQuad(Rectf(0, 0, 10, 10));
    mesh.SetSubMeshCount(9, false);
    for (uint32_t i = 0; i < 9; ++i)
    {
        // All nine sub-meshes draw the same triangle of the quad, so the index total tells
        // directly how many of them were counted.
        const uint32_t indices[3] = {0, 1, 2};
        mesh.SetTriangles(indices, 3, i);
    }
    // The capture has to be in place before SetMesh, which gives the warning itself and does not
    // wait for the frame.
    ReportCapture reports;
    element.SetMesh(&mesh);
    EXPECT_EQ(reports.CountContaining("Mesh has more than the 8 submeshes. Extra submeshes will be ignored."),
              1);
    // Nine materials leave room for nine sub-meshes, so it is the mesh's limit of eight that cuts
    // the count.
    element.SetMaterialCount(9);
    UpdateFrame();
    // Only the first 8 sub-meshes count: 8 x 3 indices.
    EXPECT_EQ(element.GetIndexContribution(), 24);
}

TEST_F(CanvasComponentTest, CulledRenderersContributeNothingAndPopInstructionsTwice)
{
    Canvas& canvas = MakeCanvas("UI");
    CanvasRenderer& element = MakeElement("Element", ObjectOf(canvas));
    EXPECT_EQ(element.GetAbsoluteDepth(), -1) << "not collected yet";
    ShowQuad(element, Rectf(0, 0, 10, 10), MakeMaterial("M"));
    UpdateFrame();
    EXPECT_EQ(element.GetAbsoluteDepth(), 0);
    EXPECT_EQ(canvas.GetInstructionList().vertexTotal, 4);
    EXPECT_EQ(canvas.GetInstructionList().indexTotal, 6);
    // The pop draws the same quad again at the end, which gives a second instruction and doubles
    // both totals.
    element.SetHasPopInstruction(true);
    UpdateFrame();
    EXPECT_EQ(canvas.GetInstructionList().Instructions().size(), 2u);
    EXPECT_EQ(canvas.GetInstructionList().vertexTotal, 8);
    EXPECT_EQ(canvas.GetInstructionList().indexTotal, 12);
    // Culling removes the counts of the pop as well, though its flag is still set.
    element.SetCull(true);
    UpdateFrame();
    EXPECT_EQ(canvas.GetInstructionList().vertexTotal, 0);
    EXPECT_EQ(canvas.GetInstructionList().indexTotal, 0);
}

TEST_F(CanvasComponentTest, AChangeWhileTheCanvasIsInactiveWaitsUntilTheRendererIsQueuedAgain)
{
    Canvas& canvas = MakeCanvas("UI");
    GameObject& holder = MakeObject("Holder", &ObjectOf(canvas));
    CanvasRenderer& element = MakeElement("Element", holder);
    UpdateFrame();
    ObjectOf(canvas).SetActive(false);
    element.SetColor(ColorRGBAf(1, 0, 0, 1));
    // A renderer under an inactive canvas is not put in the queue, so the next frame would not
    // visit it. Its bits are the only record of the change.
    EXPECT_FALSE(GetCanvasManagerPtr()->IsRendererDirty(element.GetCanvas(), element));
    EXPECT_NE(element.GetPendingChanges() & kChangedColor, 0) << "the bits wait";
    // Activation attaches the renderer again and queues it, and the frame then applies the colour
    // that was waiting.
    ObjectOf(canvas).SetActive(true);
    UpdateFrame();
    EXPECT_EQ(element.GetPendingChanges(), 0);
    const RenderInstruction& instruction = canvas.GetInstructionList().Instructions()[0];
    EXPECT_EQ(instruction.color.g, 0.0f) << "re-attached with every bit";
}
