// The managed will-render event the canvas update raises first: what a script
// changes inside it is drawn in the same frame, and a script that throws
// stops none of the canvas updates.
#include <gtest/gtest.h>

#include <functional>

#include "platform/pravik/Registration.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/support/ReportCapture.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

namespace TavroEngine
{
// The engine assembly's canvas class, as far as the event goes.
class Canvas : public pravik::Object
{
    PRAVIK_OBJECT(Canvas, pravik::Object)
public:
    static void SendWillRenderCanvases()
    {
        ++s_Raised;
        if (s_Script)
            s_Script();
    }
    static inline int s_Raised = 0;
    static inline std::function<void()> s_Script;
};

namespace
{
pravik::MethodInfo kCanvasMethods[] = {
    PRAVIK_METHOD(Canvas, SendWillRenderCanvases, pravik::kMethodPublic | pravik::kMethodStatic),
};
} // namespace
} // namespace TavroEngine

PRAVIK_DEFINE_CLASS(TavroEngine::Canvas, {.image = "TavroEngine.dll",
                                          .nameSpace = "TavroEngine",
                                          .name = "Canvas",
                                          .methods = TavroEngine::kCanvasMethods});

using namespace UI;

namespace
{
// A scripting manager over the engine's image, as in the player, so that the
// canvas module finds the event in it.
class CanvasWillRenderTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_Previous = GetManagerPtrFromTable(kManagerPravikManager);
        m_Manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
        ReportCapture quiet; // the engine classes this image lacks
        m_Manager.OnLoaded(0);
        SetManagerPtrInTable(kManagerPravikManager, &m_Manager);
        RunScriptingClassSetupCallbacks();
    }
    void TearDown() override
    {
        TavroEngine::Canvas::s_Script = nullptr;
        SetManagerPtrInTable(kManagerPravikManager, m_Previous);
        {
            ReportCapture quiet;
            RunScriptingClassSetupCallbacks();
        }
        CanvasTest::TearDown();
    }

    PravikManager m_Manager{kMemBaseObject, kCreateObjectFromNonMainThread};
    Object* m_Previous = nullptr;
};
} // namespace

TEST_F(CanvasWillRenderTest, AChangeMadeInsideTheEventIsDrawnInTheSameFrame)
{
    Canvas& canvas = MakeCanvas("UI");
    CanvasRenderer& element = MakeElement("A", ObjectOf(canvas));
    Material& material = MakeMaterial("M");
    UpdateFrame();
    ASSERT_EQ(canvas.GetInstructionList().vertexTotal, 0);

    const int raised = TavroEngine::Canvas::s_Raised;
    TavroEngine::Canvas::s_Script = [&] { ShowQuad(element, Rectf(0, 0, 50, 50), material); };
    UpdateFrame();
    EXPECT_EQ(TavroEngine::Canvas::s_Raised, raised + 1) << "once a frame";
    EXPECT_EQ(canvas.GetInstructionList().vertexTotal, 4);
    EXPECT_EQ(element.GetAbsoluteDepth(), 0);
}

TEST_F(CanvasWillRenderTest, AScriptThatThrowsStopsNoCanvasUpdate)
{
    Canvas& first = MakeCanvas("First");
    Canvas& second = MakeCanvas("Second");
    CanvasRenderer& a = MakeElement("A", ObjectOf(first));
    CanvasRenderer& b = MakeElement("B", ObjectOf(second));
    Material& material = MakeMaterial("M");
    TavroEngine::Canvas::s_Script = [&]
    {
        ShowQuad(a, Rectf(0, 0, 50, 50), material);
        ScriptingRaiseArgumentException("a layout rebuild failed");
    };
    ShowQuad(b, Rectf(0, 0, 50, 50), material);
    {
        ReportCapture log;
        UpdateFrame();
        EXPECT_TRUE(log.Contains("a layout rebuild failed")) << "the exception is logged";
    }
    EXPECT_EQ(first.GetInstructionList().vertexTotal, 4) << "the change before the throw is applied";
    EXPECT_EQ(second.GetInstructionList().vertexTotal, 4);
    EXPECT_EQ(a.GetAbsoluteDepth(), 0);
    EXPECT_EQ(b.GetAbsoluteDepth(), 0);
}
