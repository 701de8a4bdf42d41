// Graphics on a real canvas on the recording device: a change queues one
// graphic rebuild, and the next canvas update draws the default quad with
// the default material; the rebuild registry's order, refusals and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/GraphicInterfaces.h"
#include "managed/ui/graphics/GraphicRegistry.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "platform/pravik/Throw.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/ui/CanvasBatchData.h"
#include "runtime/ui/CanvasManager.h"
#include "runtime/ui/CanvasRenderer.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace GraphicTests
{

// The default quad, counting its rebuilds.
class PlainGraphic final : public TavroEngine::UI::Graphic
{
    PRAVIK_OBJECT(PlainGraphic, TavroEngine::UI::Graphic)
public:
    // Counts only the BeforeRender stage, so a rebuild that passes through several stages adds one
    // to the count. The count goes up before the throw, so a failing rebuild is counted as well.
    // The base call comes last: when the throw fires, the base never runs for that stage.
    void RebuildForStage(TavroEngine::UI::CanvasRebuildStage stage) override
    {
        if (stage == TavroEngine::UI::CanvasRebuildStage::BeforeRender)
            ++rebuilds;
        if (fail && stage == TavroEngine::UI::CanvasRebuildStage::BeforeRender)
            pravik::ThrowInvalidOperation("the rebuild failed");
        Graphic::RebuildForStage(stage);
    }
    int32_t rebuilds = 0;
    bool fail = false;
};
PRAVIK_DEFINE_CLASS(PlainGraphic,
                    {.image = "Tests.dll", .nameSpace = "GraphicTests", .name = "PlainGraphic"});

// One log shared by Element and Stretcher, so a test can compare the order of calls across several
// objects. It is global and outlives a test, which is why SetUp empties it.
std::vector<std::string> g_Order;

// A queued element of no engine object: notes each call.
class Element final : public pravik::Object, public TavroEngine::UI::ICanvasRebuildable
{
    PRAVIK_OBJECT(Element, pravik::Object)
public:
    void RebuildForStage(TavroEngine::UI::CanvasRebuildStage stage) override
    {
        // The note is written before anything below can queue or throw, so a call that fails still
        // shows in the log. The stage is logged as its number: 0 to 2 are the layout stages, 3 and
        // 4 the graphic ones.
        g_Order.push_back(name + " " + std::to_string(int(stage)));
        // The exchange clears requeue before the call, so the other element is queued once even if
        // this stage runs again. Doing it from inside the Layout stage makes the registry's queue
        // grow while it is being worked through.
        if (requeue != nullptr && stage == TavroEngine::UI::CanvasRebuildStage::Layout)
            TavroEngine::UI::CanvasRebuildRegistry::QueueForLayoutRebuild(std::exchange(requeue, nullptr));
        if (stage == TavroEngine::UI::CanvasRebuildStage::BeforeRender && queueGraphicAgain)
        {
            // The element asks for itself while the graphic stages are running. The registry has
            // to answer false here, and the test that sets the flag also counts the one report
            // this causes.
            EXPECT_FALSE(TavroEngine::UI::CanvasRebuildRegistry::TryQueueForGraphicRebuild(this));
        }
        if (throwDone == 0 && failRebuild)
            pravik::ThrowInvalidOperation("the element failed");
    }
    // May be null: several tests queue elements that have no transform at all, and the registry
    // has to cope with that when it sorts or reports.
    TavroEngine::Transform* ElementTransform() override { return transform; }
    void LayoutRebuildDone() override
    {
        // Logged before the throw, as in RebuildForStage, so the tests can count the call even
        // when it fails.
        g_Order.push_back(name + " layout done");
        if (throwDone == 1)
            pravik::ThrowInvalidOperation("layout done failed");
    }
    void GraphicRebuildDone() override
    {
        g_Order.push_back(name + " graphic done");
        if (throwDone == 2)
            pravik::ThrowInvalidOperation("graphic done failed");
    }
    // The answer is a plain flag, so a test can present an element as destroyed while the object
    // itself stays usable and goes on logging.
    bool IsElementDestroyed() override { return destroyed; }

    std::string name;
    TavroEngine::Transform* transform = nullptr;
    Element* requeue = nullptr;
    bool destroyed = false;
    bool queueGraphicAgain = false;
    bool failRebuild = false;
    // Picks which done call throws: 0 for neither, 1 for LayoutRebuildDone, 2 for
    // GraphicRebuildDone.
    int throwDone = 0;
};
namespace
{
// Names in the class record the interface that Element also has as a C++ base, so the two have to
// be kept in step. The entries are addresses of getters, so building the array calls none of them.
const pravik::ClassGetter kElementInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::ICanvasRebuildable>};
}
PRAVIK_DEFINE_CLASS(Element, {.image = "Tests.dll",
                              .nameSpace = "GraphicTests",
                              .name = "Element",
                              .interfaces = kElementInterfaces});

// Notes what each mesh path hands it; on the builder it adds a vertex.
class Stretcher final : public TavroEngine::EventSystems::UIComponentBase,
                        public TavroEngine::UI::IMeshModifier
{
    PRAVIK_OBJECT(Stretcher, TavroEngine::EventSystems::UIComponentBase)
public:
    // Only looks at the mesh and leaves it as it is, so the renderer still ends up with the quad's
    // four vertices on this path.
    void ModifyMesh(TavroEngine::Mesh* mesh) override
    {
        g_Order.push_back("mesh " + std::to_string(mesh->get_vertices()->Length()));
    }
    // Logs the count before adding, so a quad gives "builder 4" while the mesh made afterwards has
    // 5 vertices. The added vertex is a copy of vertex 0, so the builder must not be empty. No
    // triangle is added for it.
    void ModifyMesh(TavroEngine::UI::VertexHelper* vertices) override
    {
        g_Order.push_back("builder " + std::to_string(vertices->get_vertexCount()));
        TavroEngine::UIVertex vertex{};
        vertices->ReadVertex(vertex, 0);
        vertices->AddVertex(vertex);
    }
};
namespace
{
const pravik::ClassGetter kStretcherInterfaces[] = {&pravik::ClassOf<TavroEngine::UI::IMeshModifier>};
}
PRAVIK_DEFINE_CLASS(Stretcher, {.image = "Tests.dll",
                                .nameSpace = "GraphicTests",
                                .name = "Stretcher",
                                .interfaces = kStretcherInterfaces});

namespace
{
using TavroEngine::Canvas;
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::Mesh;
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::Transform;
using TavroEngine::Vector2;
using TavroEngine::UI::CanvasRebuildRegistry;
using TavroEngine::UI::Graphic;
using TavroEngine::UI::GraphicRegistry;

// A scene with a canvas on the recording device and an 800 x 600 screen.
class CanvasScene : public SceneTest
{
protected:
    void SetUp() override
    {
        // The base scene comes first, since everything below builds on it. The device is created
        // and made current before a test can make a canvas, because canvases and materials made
        // later use whatever device is current.
        SceneTest::SetUp();
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.gles.glesLevel = 2;
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        g_Order.clear();
        // The registry is a single instance that outlives each test. Elements left queued by an
        // earlier test would otherwise be rebuilt here and spoil the counts and the order log.
        Registry()->m_LayoutQueue->Clear();
        Registry()->m_GraphicQueue->Clear();
    }
    void TearDown() override
    {
        // Goes backwards because a parent has to exist before MakeRect can attach a child to it,
        // so children always come later in the list. The check skips objects that are already
        // destroyed. All of this happens while the device is still current.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        m_Made.clear();
        // The scope was built on m_Device, so it goes first and the device after it. The scene is
        // torn down last, mirroring SetUp.
        delete m_Current;
        delete m_Device;
        SceneTest::TearDown();
    }
    static CanvasRebuildRegistry* Registry() { return CanvasRebuildRegistry::get_instance(); }

    // Passes RectTransform as a component type to the constructor, so the callers may cast the
    // object's transform to it straight away. A null parent leaves the object at the root.
    GameObject* MakeRect(const char* name, GameObject* parent)
    {
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made = pravik::New<GameObject>(System::String::New(name), types);
        if (parent != nullptr)
            made->get_transform()->SetParent(parent->get_transform(), false);
        m_Made.push_back(made);
        return made;
    }
    Canvas* MakeCanvas()
    {
        GameObject* root = MakeRect("canvas", nullptr);
        return root->AddComponent<Canvas>();
    }
    // 100 x 100, centred on its parent.
    PlainGraphic* MakeGraphic(const char* name, GameObject* parent)
    {
        GameObject* owner = MakeRect(name, parent);
        auto* rect = pravik::As<RectTransform>(owner->get_transform());
        // Both anchors sit on the same point, the parent's centre, so the size delta is the whole
        // size. 100 x 100 therefore gives corners at -50 and 50, whatever the size of the canvas.
        rect->set_anchorMin(Vector2(0.5f, 0.5f));
        rect->set_anchorMax(Vector2(0.5f, 0.5f));
        rect->set_sizeDelta(Vector2(100.0f, 100.0f));
        // Added last, when the rect already has its size. Enabling the new graphic queues it, so
        // each one made here has a first rebuild waiting before a test changes anything.
        return owner->AddComponent<PlainGraphic>();
    }
    // The frame's canvas hooks up to the update; the jobs waited for.
    static void CanvasUpdate()
    {
        ::UI::UpdateCanvasRectTransforms();
        ::UI::PlaceCameraCanvases();
        ::UI::UpdateCanvases();
        // The manager can be null, in which case there is nothing to wait for. Waiting matters
        // because the tests read renderer data right afterwards and may then destroy the canvases.
        if (::UI::CanvasManager* manager = ::UI::GetCanvasManagerPtr())
            for (::UI::Canvas* canvas : manager->GetCanvases())
                ::UI::WaitForCanvasJobs(*canvas);
    }
    // The managed component and its native counterpart share one instance ID, and the lookup goes
    // through that. The cast is unchecked, so the ID has to belong to a canvas renderer. A dead ID
    // would give null.
    static ::UI::CanvasRenderer* NativeRenderer(Graphic* graphic)
    {
        return static_cast<::UI::CanvasRenderer*>(
            FindLiveObjectByInstanceID(graphic->get_canvasRenderer()->GetInstanceID()));
    }
    // Elements are not engine objects, so they are not put in m_Made and TearDown does not destroy
    // them.
    Element* MakeElement(const char* name, Transform* transform = nullptr)
    {
        auto* element = pravik::New<Element>();
        element->name = name;
        element->transform = transform;
        return element;
    }

    std::vector<Object*> m_Made;
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device = nullptr;
    ScopedCurrentGfxDevice* m_Current = nullptr;
};

TEST_F(CanvasScene, ARedQuadIsQueuedOnceAndDrawnInTheNextCanvasUpdate)
{
    Canvas* canvas = MakeCanvas();
    PlainGraphic* graphic = MakeGraphic("quad", canvas->get_gameObject());
    // Uses up the rebuild that enabling queued, so the next part starts from an empty queue and a
    // count of 1.
    CanvasUpdate();
    EXPECT_EQ(graphic->rebuilds, 1) << "enabling marks everything dirty";
    EXPECT_EQ(GraphicRegistry::GraphicsOfCanvas(canvas)->IndexOf(graphic), 0);

    graphic->set_baseColor(Color::get_red());
    // The same colour a second time must not add a second entry: the queue holds the graphic once,
    // and the next update rebuilds it once, taking the count from 1 to 2.
    graphic->set_baseColor(Color::get_red());
    EXPECT_EQ(Registry()->m_GraphicQueue->get_Count(), 1);
    EXPECT_TRUE(Registry()->m_GraphicQueue->Contains(graphic));
    CanvasUpdate();
    EXPECT_EQ(graphic->rebuilds, 2);
    EXPECT_EQ(Registry()->m_GraphicQueue->get_Count(), 0);

    // This mesh is shared by all graphics and holds what the last one built. Reading it works here
    // because the quad is the only graphic in the scene and has just been rebuilt.
    Mesh* mesh = Graphic::get_sharedWorkerMesh();
    auto* positions = mesh->get_vertices();
    auto* colours = mesh->get_colors32();
    ASSERT_EQ(positions->Length(), 4u);
    // The corners of a 100 x 100 rect about its centre, in the order bottom left, top left, top
    // right, bottom right.
    const float xs[] = {-50, -50, 50, 50};
    const float ys[] = {-50, 50, 50, -50};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(positions->Data()[i].x, xs[i]) << i;
        EXPECT_EQ(positions->Data()[i].y, ys[i]) << i;
        EXPECT_EQ(colours->Data()[i].r, 255);
        EXPECT_EQ(colours->Data()[i].g, 0);
        EXPECT_EQ(colours->Data()[i].b, 0);
        EXPECT_EQ(colours->Data()[i].a, 255);
    }
    EXPECT_EQ(int32_t(mesh->get_hideFlags()), 61);
    ::UI::CanvasRenderer* renderer = NativeRenderer(graphic);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetVertexContribution(), 4);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterialID(0), Canvas::GetDefaultCanvasMaterial()->GetInstanceID());
    EXPECT_EQ(graphic->get_material()->get_name()->ToUtf8(), "Default UI Material");

    // Disabled before the colour changes, so the change falls on a graphic that takes no marks.
    // Disabling also takes it off the canvas's list of graphics.
    graphic->set_enabled(false);
    graphic->set_baseColor(Color::get_blue());
    EXPECT_EQ(Registry()->m_GraphicQueue->get_Count(), 0) << "no marks while disabled";
    EXPECT_EQ(GraphicRegistry::GraphicsOfCanvas(canvas)->get_Count(), 0);
}

TEST_F(CanvasScene, AThrowingRebuildIsLoggedWithItsTransformAndTheRestAreDrawn)
{
    Canvas* canvas = MakeCanvas();
    PlainGraphic* first = MakeGraphic("first", canvas->get_gameObject());
    PlainGraphic* second = MakeGraphic("second", canvas->get_gameObject());
    // Both graphics go through their first rebuild here while fail is still false. Each count is
    // then 1, and the second update is the only one in which the first graphic throws.
    CanvasUpdate();
    first->fail = true;
    // Only the geometry is marked, which is enough to queue the graphic and bring it to the
    // BeforeRender stage where it throws.
    first->MarkGeometryDirty();
    second->set_baseColor(Color::get_green());
    ReportCapture reports;
    CanvasUpdate();
    EXPECT_EQ(reports.CountContaining("the rebuild failed"), 1);
    bool withTransform = false;
    // The context of the report has to be the transform's ID, which differs from the ID of the
    // graphic component itself.
    for (const ReportCapture::Report& report : reports.Reports())
        if (report.message.find("the rebuild failed") != std::string::npos)
            withTransform = report.instanceID == first->get_transform()->GetInstanceID();
    EXPECT_TRUE(withTransform) << "the failing element's transform is the context";
    EXPECT_EQ(second->rebuilds, 2);
    EXPECT_EQ(Graphic::get_sharedWorkerMesh()->get_colors32()->Data()[0].g, 255) << "the other one was drawn";
    EXPECT_FALSE(CanvasRebuildRegistry::IsRebuildingGraphics());
}

TEST_F(CanvasScene, LayoutRunsParentsFirstThenClipsThenGraphicsAndEveryoneHearsDone)
{
    GameObject* root = MakeRect("root", nullptr);
    GameObject* child = MakeRect("child", root);
    // The child is queued before its parent on purpose. The expected order starts with the root,
    // so it can only come from sorting by depth in the hierarchy and not from the order of
    // queuing.
    Element* deep = MakeElement("child", child->get_transform());
    Element* shallow = MakeElement("root", root->get_transform());
    Element* late = MakeElement("late", root->get_transform());
    shallow->requeue = late;
    EXPECT_TRUE(CanvasRebuildRegistry::TryQueueForLayoutRebuild(deep));
    EXPECT_TRUE(CanvasRebuildRegistry::TryQueueForLayoutRebuild(shallow));
    EXPECT_FALSE(CanvasRebuildRegistry::TryQueueForLayoutRebuild(shallow)) << "once per element";
    Element* drawn = MakeElement("drawn");
    drawn->queueGraphicAgain = true;
    CanvasRebuildRegistry::QueueForGraphicRebuild(drawn);
    ReportCapture reports;
    // Starts the registry's work directly, without the rest of the canvas frame, so just the
    // queued elements are run.
    Canvas::SendWillRenderCanvases();
    // Layout goes stage by stage over the whole queue, not element by element. The late one joins
    // during stage 1, so it misses stage 0, still gets stage 1 after those already there, and then
    // stage 2. The done calls follow once all layout stages are over, and the graphic stages start
    // only after them.
    const std::vector<std::string> expected = {
        "root 0",           "child 0", "root 1",  "child 1",           "late 1",
        "root 2",           "child 2", "late 2",  "root layout done",  "child layout done",
        "late layout done", "drawn 3", "drawn 4", "drawn graphic done"};
    EXPECT_EQ(g_Order, expected);
    EXPECT_EQ(reports.Count(), 1u) << "a graphic queuing itself again during the graphic stages is refused";
    EXPECT_EQ(Registry()->m_LayoutQueue->get_Count(), 0);
}

TEST_F(CanvasScene, DestroyedElementsAreDroppedAndFailingDoneCallsStillEmptyTheQueues)
{
    Element* gone = MakeElement("gone");
    // Queued in both queues below, so dropping a destroyed element is tested for layout and for
    // graphics in one pass.
    gone->destroyed = true;
    Element* stubborn = MakeElement("stubborn");
    stubborn->throwDone = 1;
    Element* other = MakeElement("other");
    Element* graphic = MakeElement("graphic");
    graphic->throwDone = 2;
    // The failing element is queued ahead of the other one, so the other's done call depends on
    // the registry carrying on after an exception.
    CanvasRebuildRegistry::QueueForLayoutRebuild(gone);
    CanvasRebuildRegistry::QueueForLayoutRebuild(stubborn);
    CanvasRebuildRegistry::QueueForLayoutRebuild(other);
    CanvasRebuildRegistry::QueueForGraphicRebuild(gone);
    CanvasRebuildRegistry::QueueForGraphicRebuild(graphic);
    ReportCapture reports;
    Canvas::SendWillRenderCanvases();
    // Being dropped still counts as an end: a destroyed element hears each done call exactly once,
    // although it never reaches a stage.
    EXPECT_EQ(std::count(g_Order.begin(), g_Order.end(), "gone layout done"), 1);
    EXPECT_EQ(std::count(g_Order.begin(), g_Order.end(), "gone graphic done"), 1);
    EXPECT_EQ(std::count(g_Order.begin(), g_Order.end(), "gone 1"), 0) << "dropped before the stages";
    EXPECT_EQ(std::count(g_Order.begin(), g_Order.end(), "other layout done"), 1) << "after a failing one";
    EXPECT_EQ(reports.CountContaining("layout done failed"), 1);
    EXPECT_EQ(reports.CountContaining("graphic done failed"), 1);
    // The flags have to fall even though done calls threw. While the graphic flag is up, queuing
    // is refused, so a flag left standing would block all later graphic rebuilds.
    EXPECT_FALSE(CanvasRebuildRegistry::IsRebuildingLayout());
    EXPECT_FALSE(CanvasRebuildRegistry::IsRebuildingGraphics());
    EXPECT_EQ(Registry()->m_LayoutQueue->get_Count(), 0);
    EXPECT_EQ(Registry()->m_GraphicQueue->get_Count(), 0);
    EXPECT_TRUE(CanvasRebuildRegistry::TryQueueForGraphicRebuild(other)) << "the next frame queues again";

    // Emptied so the exact comparison below sees only what the removal causes. At this point the
    // element is in the graphic queue alone, yet it also hears the layout call.
    g_Order.clear();
    CanvasRebuildRegistry::RemoveFromRebuildQueues(other);
    EXPECT_EQ(g_Order, (std::vector<std::string>{"other layout done", "other graphic done"}))
        << "told by both queues, queued or not";
    EXPECT_EQ(Registry()->m_GraphicQueue->get_Count(), 0);
}

TEST_F(CanvasScene, ModifiersGetTheMeshOnTheLegacyPathAndTheBuilderOnTheOther)
{
    Canvas* canvas = MakeCanvas();
    PlainGraphic* graphic = MakeGraphic("quad", canvas->get_gameObject());
    graphic->get_gameObject()->AddComponent<Stretcher>();
    EXPECT_TRUE(graphic->get_legacyMeshPath()) << "the default";
    CanvasUpdate();
    // The graphic and the modifier were added separately, but the log has one entry, so there was
    // one rebuild. The legacy path hands over a mesh that already holds the quad's 4 vertices.
    EXPECT_EQ(g_Order, std::vector<std::string>{"mesh 4"});
    EXPECT_EQ(NativeRenderer(graphic)->GetVertexContribution(), 4);

    g_Order.clear();
    graphic->set_legacyMeshPath(false);
    // Marked by hand so that a rebuild is certain to follow the switch of path.
    graphic->MarkGeometryDirty();
    CanvasUpdate();
    EXPECT_EQ(g_Order, std::vector<std::string>{"builder 4"});
    // The quad's 4 vertices plus the copy from Stretcher. The builder is therefore turned into the
    // mesh after the modifiers have run, not before.
    EXPECT_EQ(Graphic::get_sharedWorkerMesh()->get_vertices()->Length(), 5u)
        << "the builder's change went into the renderer's mesh";
}

} // namespace
} // namespace GraphicTests
