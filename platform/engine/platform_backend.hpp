#pragma once
// What the application's one frame loop asks of a platform: the desktop window (platform/sdl) or
// the headless run (platform/headless). The loop pumps the device's events into the engine's
// input, steps the engine by FrameDelta() (its "present" phase calls Present), switches text input
// as the UI asks, and waits for the next frame. Main thread only.
class Engine;

class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;
    /// Queues what the user did since the last call into the engine's input. False when the user
    /// asked to quit (the window was closed, the phone's back key at the root).
    virtual bool PumpEvents(Engine& engine) = 0;
    /// The game time the coming frame advances by, in seconds.
    virtual double FrameDelta() = 0;
    /// Shows the frame. Returns whether the picture changed.
    virtual bool Present(Engine& engine) = 0;
    /// Whether the loop may slow down while nothing moves (a window may; a scripted run never).
    virtual bool WantsIdle() const = 0;
    /// Typing goes to a text field (on a phone this shows the keyboard).
    virtual void SetTextInput(bool on) = 0;
    /// Returns when the next frame is due; `idle` asks for the slow rate.
    virtual void WaitForNextFrame(bool idle) = 0;
};
