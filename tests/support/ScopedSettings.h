#pragma once

#include <cstdint>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/settings/SettingsPlatform.h"

// A screen of the given size for a test's scope: the settings' platform hooks
// make the screen manager, and the hooks before them come back afterwards.
// There must be no screen manager yet. The size may change meanwhile.
class ScopedTestScreen : public ISettingsPlatform
{
public:
    ScopedTestScreen(int32_t width, int32_t height) : m_Previous(&GetSettingsPlatform())
    {
        Resize(width, height);
        SetSettingsPlatform(this);
        ::CreateScreenManager();
    }
    ~ScopedTestScreen() override
    {
        ReleaseScreenManager();
        SetSettingsPlatform(m_Previous);
    }
    ScopedTestScreen(const ScopedTestScreen&) = delete;
    ScopedTestScreen& operator=(const ScopedTestScreen&) = delete;

    void Resize(int32_t width, int32_t height)
    {
        Size().width = width;
        Size().height = height;
    }
    int32_t GetPreferenceInt(const char* key, int32_t defaultValue) override
    {
        return m_Previous->GetPreferenceInt(key, defaultValue);
    }
    ScreenManager* CreateScreenManager() override { return TavroNew<Screen>(kMemManager); }

private:
    struct Extent
    {
        int32_t width = 0;
        int32_t height = 0;
    };
    static Extent& Size()
    {
        static Extent extent;
        return extent;
    }
    class Screen : public ScreenManager
    {
    public:
        int32_t GetWidth() const override { return Size().width; }
        int32_t GetHeight() const override { return Size().height; }
    };

    ISettingsPlatform* m_Previous;
};

// A quality settings manager of one level in its manager slot for a test's
// scope; the slot's manager before it comes back afterwards. The level starts
// as a build without quality settings reads it: no shadows, no shadow
// distance or projection fit, no anti-aliasing, billboards facing the view
// plane.
class ScopedQualityLevel
{
public:
    ScopedQualityLevel() : m_Previous(GetManagerFromTable(kManagerQualitySettings))
    {
        QualitySetting level;
        level.shadows = 0;
        level.shadowProjection = 0;
        level.shadowDistance = 0.0f;
        level.antiAliasing = 0;
        level.billboardsFaceCameraPosition = false;
        m_Settings.m_QualitySettings.assign(1, level);
        m_Settings.m_CurrentQuality = 0;
        SetManagerPtrInTable(kManagerQualitySettings, &m_Settings);
    }
    ~ScopedQualityLevel() { SetManagerPtrInTable(kManagerQualitySettings, m_Previous); }
    ScopedQualityLevel(const ScopedQualityLevel&) = delete;
    ScopedQualityLevel& operator=(const ScopedQualityLevel&) = delete;

    QualitySetting& Level() { return m_Settings.m_QualitySettings[0]; }

private:
    Object* m_Previous;
    QualitySettings m_Settings{kMemBaseObject, kCreateObjectFromNonMainThread};
};
