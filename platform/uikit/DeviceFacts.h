#pragma once

#include <cstdint>

#include <string>
#include <vector>

// What the device tells about itself, read from Linux.

// The machine model identifier: the injected model when one is set (tests set
// phone models such as "iPhone5,3"), else the machine name of uname.
std::string UIKitMachineModel();
void UIKitSetMachineModelOverride(const char* model);
// The user interface idiom: 1 (pad) for an "iPad" model, else 0 (phone).
int UIKitUserInterfaceIdiom();
// uname: system name ("Linux"), release, machine architecture.
std::string UIKitSystemName();
std::string UIKitSystemVersion();
std::string UIKitMachineArchitecture();
// Online processors (sysconf); 0 or less when unknown.
int UIKitProcessorCount();
// Physical memory in bytes (sysconf); 0 when unknown.
uint64_t UIKitPhysicalMemoryBytes();
// An identifier in the textual UUID form, generated once and kept in the
// config folder ("VendorIdentifier"), so it stays the same across runs.
std::string UIKitVendorIdentifier();
// The advertising-identifier framework, loaded at run time as the platform
// loads it: its bundle path and the manager class's name give the shared
// manager, anything else (or a machine where a test removed the framework)
// none. The identifier is generated once and kept in the config folder
// ("AdvertisingIdentifier") until the user resets it; tracking is enabled
// unless the user turned it off.
class UIKitASIdentifierManager
{
public:
    std::string AdvertisingIdentifier() const;
    bool IsAdvertisingTrackingEnabled() const;
};
UIKitASIdentifierManager* UIKitLoadAdSupportManager(const char* frameworkPath, const char* className);
void UIKitSetAdSupportInstalled(bool installed);
// The user's privacy settings: tracking on or off, a fresh identifier.
void UIKitSetAdvertisingTrackingEnabled(bool enabled);
void UIKitResetAdvertisingIdentifier();
// The user's languages in preference order, as language tags ("en-GB"), from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> UIKitPreferredLanguages();
// 0 not reachable, 2 through a local network (an interface other than
// loopback is up with an address).
int UIKitInternetReachability();
// The application's idle timer (screen dimming); enabled at start.
bool UIKitIdleTimerDisabled();
void UIKitSetIdleTimerDisabled(bool disabled);
