#pragma once

#include <cstdint>

#include "platform/uikit/UIKitView.h"

// The base of every rendering view: its layer is of the class the selected
// rendering API needs (an EAGL layer for OpenGL ES, a Metal layer for Metal,
// none before InitializeForAPI).
class TavroRenderingView : public UIKitView
{
public:
    explicit TavroRenderingView(const UIKitRect& frame);
    ~TavroRenderingView() override;

    // Chooses the layer class of every view made afterwards (once, at launch).
    static void InitializeForAPI(int api);
    static int LayerAPI();

private:
    int m_LayerAPI = 0;
};

// The game view: keeps the surface size, the content orientation and the
// engine's view of both in step, and rebuilds the main display surface when
// they change.
class TavroView : public TavroRenderingView
{
public:
    // The main screen's bounds at its pixel scale.
    static TavroView* CreateFromMainScreen();
    TavroView(const UIKitRect& frame, float scaleFactor);

    void OnUpdateSurfaceSize(double width, double height);
    void LayoutSubviews() override;
    void WillRotateToOrientation(int orientation, int fromOrientation);
    void DidRotate();
    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();
    int ContentOrientation() const { return m_CurOrientation; }
    bool NeedsRecreateView() const { return m_RecreateView; }

private:
    double m_SurfaceWidth = 0.0; // points
    double m_SurfaceHeight = 0.0;
    int32_t m_CurOrientation = 0;
    bool m_RecreateView = false;
};
