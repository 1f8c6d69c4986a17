#pragma once
// The input model of one frame: touches with phases, mouse buttons and position, typed text and
// editing keys. Positions are screen pixels with the origin at the bottom left. A backend (SDL or
// headless) queues events; the engine applies them at the start of each frame.
#include <string>
#include <vector>

#include "platform/engine/vec2.hpp"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    TouchPhase phase = TouchPhase::Began;
};

/// Keys besides typed text: editing keys, Tab (next field) and Back (Escape on a desktop, the
/// phone's back key).
enum class EditKey { Backspace, Return, Tab, Back };

/// One queued event, as the backend sent it.
struct InputEvent {
    enum Kind { MouseButton, MouseMove, TouchEvent, Text, Key, Scroll } kind = MouseMove;
    int id = 0;  // the mouse button, or the finger
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
    std::string text;
    EditKey key = EditKey::Return;
    float notches = 0;
};

class Input {
public:
    // --- backend side (queued, applied by BeginFrame) ---
    void QueueMouseButton(int button, bool down, Vec2 position);
    void QueueMouseMove(Vec2 position);
    /// Began adds a touch, Moved updates it, Ended and Canceled end it (it is gone a frame later).
    void QueueTouch(int fingerId, TouchPhase phase, Vec2 position);
    void QueueText(const std::string& utf8);
    void QueueKey(EditKey key);
    /// A mouse-wheel turn: positive `notches` scroll the content up (towards its end).
    void QueueScroll(float notches);
    void BeginFrame() {
        // Nothing came, and nothing of the last frame is left to clear: the state is already right.
        if (!queue_.empty() || anyEvent_ || !touches_.empty()) StartFrame();
    }

    // --- game side (state of the current frame) ---
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    bool GetMouseButtonDown(int button) const { return Valid(button) && down_[button]; }
    bool GetMouseButtonUp(int button) const { return Valid(button) && up_[button]; }
    bool GetMouseButton(int button) const { return Valid(button) && held_[button]; }
    Vec2 mousePosition() const { return mouse_; }
    const std::string& text() const { return text_; }
    const std::vector<EditKey>& keys() const { return keys_; }
    /// The wheel notches of this frame (0: none), positive towards the content's end.
    float scrollDelta() const { return scroll_; }
    bool GetKeyDown(EditKey key) const;
    bool anyEventThisFrame() const { return anyEvent_; }
    /// This frame's events in the order they came (the state above is what they add up to).
    const std::vector<InputEvent>& events() const { return events_; }

private:
    void StartFrame();
    static bool Valid(int b) { return b >= 0 && b < 3; }
    using Event = InputEvent;
    std::vector<Event> queue_, events_;
    std::vector<Touch> touches_;
    bool down_[3] = {}, up_[3] = {}, held_[3] = {};
    Vec2 mouse_;
    float scroll_ = 0;
    std::string text_;
    std::vector<EditKey> keys_;
    bool anyEvent_ = false;
};
