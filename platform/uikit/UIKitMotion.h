#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The motion framework: an operation queue with a thread of its own, and the
// motion manager, whose accelerometer samples are handed to a handler on such
// a queue and whose gyroscope and device-motion readings are read when asked.
// Samples come from the device's side (a scripted input file, tests).

// Runs operations one at a time, in order, on its own thread.
class UIKitOperationQueue
{
public:
    UIKitOperationQueue();
    // Runs what is queued, then ends its thread.
    ~UIKitOperationQueue();
    UIKitOperationQueue(const UIKitOperationQueue&) = delete;
    UIKitOperationQueue& operator=(const UIKitOperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    void WaitUntilAllOperationsAreFinished();

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Operations;
    bool m_Running = false;
    bool m_Stopping = false;
    std::thread m_Thread;
};

struct UIKitAccelerometerData
{
    double x = 0.0, y = 0.0, z = 0.0; // in g
    double timestamp = 0.0;           // seconds
};

struct UIKitGyroData
{
    double rotationRate[3] = {0.0, 0.0, 0.0};
};

struct UIKitDeviceMotion
{
    double rotationRate[3] = {0.0, 0.0, 0.0};
    double gravity[3] = {0.0, 0.0, 0.0};
    double userAcceleration[3] = {0.0, 0.0, 0.0};
    double attitude[4] = {0.0, 0.0, 0.0, 1.0}; // quaternion x, y, z, w
};

// The motion manager. Main thread only, except that the accelerometer's
// handler runs on the queue it was started with.
class UIKitMotionManager
{
public:
    using AccelerometerHandler = std::function<void(const UIKitAccelerometerData&)>;

    UIKitMotionManager();
    // Stops every update first.
    ~UIKitMotionManager();
    UIKitMotionManager(const UIKitMotionManager&) = delete;
    UIKitMotionManager& operator=(const UIKitMotionManager&) = delete;

    bool IsAccelerometerAvailable() const { return true; }
    bool IsGyroAvailable() const { return true; }
    bool IsDeviceMotionAvailable() const { return true; }

    void SetAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    double AccelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    void SetGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    double GyroUpdateInterval() const { return m_GyroInterval; }
    void SetDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }
    double DeviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }

    void StartAccelerometerUpdates(UIKitOperationQueue* queue, AccelerometerHandler handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const { return m_Queue != nullptr; }
    void StartGyroUpdates() { m_GyroActive = true; }
    void StopGyroUpdates() { m_GyroActive = false; }
    bool IsGyroActive() const { return m_GyroActive; }
    void StartDeviceMotionUpdates() { m_DeviceMotionActive = true; }
    void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    bool IsDeviceMotionActive() const { return m_DeviceMotionActive; }

    // The latest readings; null while their updates are off.
    const UIKitGyroData* GyroData() const { return m_GyroActive ? &s_Gyro : nullptr; }
    const UIKitDeviceMotion* DeviceMotion() const { return m_DeviceMotionActive ? &s_DeviceMotion : nullptr; }

    // The device's side. A sample goes to the handler of every manager whose
    // accelerometer runs, on its queue; waiting returns once every sample
    // posted so far was handled.
    static void PostAcceleration(double x, double y, double z, double timestamp);
    static void WaitForPostedSamples();
    static void SetGyroReading(const UIKitGyroData& data) { s_Gyro = data; }
    static void SetDeviceMotionReading(const UIKitDeviceMotion& motion) { s_DeviceMotion = motion; }
    // Managers whose accelerometer runs (tests).
    static int ActiveAccelerometerCount();

private:
    UIKitOperationQueue* m_Queue = nullptr;
    AccelerometerHandler m_Handler;
    double m_AccelerometerInterval = 0.01;
    double m_GyroInterval = 0.01;
    double m_DeviceMotionInterval = 0.01;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;

    static UIKitGyroData s_Gyro;
    static UIKitDeviceMotion s_DeviceMotion;
};
