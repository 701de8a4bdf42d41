/*
 * Covers three small pieces of bookkeeping: the fixed-depth matrix stack with the GL push and pop
 * built on it, the callback array, and the registry through which plugins find the graphics
 * interface. Each is filled to its limit or given a missing or repeated entry, then checked for
 * what it kept. The GL stacks and plugin interfaces are reached through global functions, so their
 * tests reset the stacks or unregister callbacks around their checks. The callbacks write to
 * globals that are cleared before use.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/gfxdevice/MatrixStack.h"
#include "runtime/gfxdevice/PluginInterfaceRegistry.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace MatrixStackAndPluginTests
{
namespace
{
Matrix4x4f Translation(float x)
{
    Matrix4x4f m = Matrix4x4f::identity;
    // Element 12 is the x translation in column-major order. A different x gives each matrix its
    // own identity.
    m[12] = x;
    return m;
}
} // namespace

TEST(MatrixStack, HoldsFifteenPushes)
{
    MatrixStack stack;
    ReportCapture log;
    for (int i = 0; i < 15; ++i)
        stack.Push(Translation(float(i)));
    // A new stack already has one entry, so 15 pushes fill it to 16.
    EXPECT_EQ(stack.GetCount(), 16);
    EXPECT_FALSE(log.Contains("Matrix stack full depth reached"));
    stack.Push(Translation(99.0f));
    EXPECT_EQ(log.CountContaining("Matrix stack full depth reached"), 1);
    // The sixteenth push is reported and does not change the count, so later pops stay in step
    // with the pushes that succeeded.
    EXPECT_EQ(stack.GetCount(), 16);
    for (int i = 14; i >= 0; --i)
    {
        stack.Pop();
        // Push saves its matrix in the current entry and then moves up, so the pop that undoes
        // push i brings matrix i back to the top. The refused 99 does not appear.
        EXPECT_EQ(stack.GetTop(), Translation(float(i)));
    }
    stack.Pop();
    EXPECT_EQ(log.CountContaining("Matrix stack empty"), 1);
    // The last entry cannot be removed; a further pop is reported and leaves it in place.
    EXPECT_EQ(stack.GetCount(), 1);
}

TEST(MatrixStack, GLPopRestoresWhatGLPushSaved)
{
    ScopedGraphicsCaps caps;
    caps->usesOpenGLClipSpace = true;
    RecordingGfxDevice device;
    // The stacks are not part of the device, so entries left by an earlier test would otherwise
    // show up here.
    ResetGLMatrixStacks();
    device.SetViewMatrix(Translation(1.0f));
    device.SetWorldMatrix(Translation(2.0f));
    device.SetProjectionMatrix(Translation(3.0f));
    GLPushMatrix(device);
    device.SetViewMatrix(Translation(10.0f));
    device.SetWorldMatrix(Translation(20.0f));
    device.SetProjectionMatrix(Translation(30.0f));
    // Forgets the setup calls, so that the order checked below is that of the pop alone.
    device.ClearCalls();
    GLPopMatrix(device);
    EXPECT_EQ(device.GetViewMatrix(), Translation(1.0f));
    EXPECT_EQ(device.GetWorldMatrix(), Translation(2.0f));
    EXPECT_EQ(device.GetProjectionMatrix(), Translation(3.0f));
    // The view goes first: it resets the world matrix.
    EXPECT_EQ(device.CallNames(),
              (std::vector<std::string>{"SetViewMatrix", "SetWorldMatrix", "SetProjectionMatrix"}));

    ReportCapture log;
    GLPopMatrix(device);
    // One report from each of the view, world and projection stacks.
    EXPECT_EQ(log.CountContaining("Matrix stack empty"), 3);
    // Entry 0 holds what the first push saved.
    EXPECT_EQ(device.GetViewMatrix(), Translation(1.0f));
    ResetGLMatrixStacks();
    GLPopMatrix(device);
    // After the reset entry 0 is the identity, and popping an empty stack still applies that entry
    // to the device.
    EXPECT_EQ(device.GetWorldMatrix(), Matrix4x4f::identity);
}

namespace
{
int g_Calls[3];
void CallbackA()
{
    ++g_Calls[0];
}
void CallbackB()
{
    ++g_Calls[1];
}
void CallbackC()
{
    ++g_Calls[2];
}
void CallbackD() {}
} // namespace

TEST(CallbackArray, KeepsOrderAndRefusesThe65th)
{
    CallbackArray<void (*)()> callbacks;
    callbacks.Register(&CallbackA);
    callbacks.Register(&CallbackB);
    callbacks.Register(&CallbackC);
    // Removing the middle entry closes the gap and keeps the order, so CallbackC moves from index
    // 2 to 1. CallbackD was not registered, and removing it changes nothing.
    callbacks.Unregister(&CallbackB);
    callbacks.Unregister(&CallbackD);
    ASSERT_EQ(callbacks.Count(), 2);
    EXPECT_EQ(callbacks.Get(0), &CallbackA);
    EXPECT_EQ(callbacks.Get(1), &CallbackC);
    g_Calls[0] = g_Calls[1] = g_Calls[2] = 0;
    callbacks.Invoke();
    EXPECT_EQ(g_Calls[0], 1);
    EXPECT_EQ(g_Calls[1], 0);
    EXPECT_EQ(g_Calls[2], 1);

    // The same function may be registered repeatedly; 62 copies of CallbackD fill the array.
    while (callbacks.Count() < 64)
        callbacks.Register(&CallbackD);
    ReportCapture log;
    EXPECT_FALSE(callbacks.Register(&CallbackB));
    EXPECT_TRUE(log.Contains("Callback registration failed. Increase kMaxCallback."));
    EXPECT_EQ(callbacks.Count(), 64);
    // The refused callback has not replaced the last entry.
    EXPECT_EQ(callbacks.Get(63), &CallbackD);
}

namespace
{
std::vector<std::pair<int, int>> g_DeviceEvents;
void OnDeviceEvent(int kind, int data)
{
    g_DeviceEvents.emplace_back(kind, data);
}
std::vector<std::pair<int, void*>> g_PluginDeviceEvents;
void OnPluginDeviceEvent(int kind, void* data)
{
    g_PluginDeviceEvents.emplace_back(kind, data);
}
} // namespace

TEST(PluginInterfaces, RegistryFindsTheGraphicsInterfaceAndKeepsFirstRegistrations)
{
    PluginInterfaces& interfaces = GetPluginInterfaces();
    EXPECT_EQ(interfaces.findInterface(PluginInterfaceGUID{1, 2}), nullptr);
    int first = 0, second = 0;
    interfaces.registerInterface(PluginInterfaceGUID{1, 2}, &first);
    interfaces.registerInterface(PluginInterfaceGUID{1, 2}, &second);
    EXPECT_EQ(interfaces.findInterface(PluginInterfaceGUID{1, 2}), &first);
    // Swapping the two halves makes a different identifier, so both must match in their places.
    EXPECT_EQ(interfaces.findInterface(PluginInterfaceGUID{2, 1}), nullptr);

    auto* graphics =
        static_cast<PluginGraphicsInterface*>(interfaces.findInterface(kPluginGraphicsInterfaceGUID));
    ASSERT_NE(graphics, nullptr);
    g_DeviceEvents.clear();
    g_PluginDeviceEvents.clear();
    graphics->registerDeviceEventCallback(&OnDeviceEvent);
    GetPluginDeviceEventCallbacks().Register(&OnPluginDeviceEvent);
    int token = 0;
    RaiseGfxDeviceEvent(&token, kGfxRendererOpenGLES3x, kGfxDeviceEventInitialize);
    EXPECT_EQ(graphics->getRenderer(), int(kGfxRendererOpenGLES3x));
    RaiseGfxDeviceEvent(&token, kGfxRendererMetal, kGfxDeviceEventShutdown);
    EXPECT_EQ(graphics->getRenderer(), int(kGfxRendererOpenGLES3x)); // only initialisation records it
    // Both listeners leave before the third event, so the lists below must hold two entries and
    // not three.
    graphics->unregisterDeviceEventCallback(&OnDeviceEvent);
    GetPluginDeviceEventCallbacks().Unregister(&OnPluginDeviceEvent);
    RaiseGfxDeviceEvent(&token, kGfxRendererOpenGLES3x, kGfxDeviceEventShutdown);

    // The first number is the event, 0 for initialisation and 1 for shutdown, and the second is
    // the renderer. The other kind of listener receives the device pointer, here the address of
    // token, in place of the renderer.
    EXPECT_EQ(g_DeviceEvents, (std::vector<std::pair<int, int>>{{0, 11}, {1, 16}}));
    EXPECT_EQ(g_PluginDeviceEvents, (std::vector<std::pair<int, void*>>{{0, &token}, {1, &token}}));
}
} // namespace MatrixStackAndPluginTests
