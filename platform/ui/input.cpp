/*
 * Gathers backend events and turns them into the input state of one frame. The Queue calls only
 * append; StartFrame drops what lasted a single frame, then replays the queue in order over what
 * remains. Held buttons, the mouse position and unfinished touches carry over from frame to frame.
 */
#include "platform/ui/input.hpp"

#include <algorithm>

void Input::QueueMouseButton(int button, bool down, Vec2 position) {
    Event e;
    e.kind = Event::MouseButton;
    e.id = button;
    e.down = down;
    e.position = position;
    queue_.push_back(e);
}
void Input::QueueMouseMove(Vec2 position) {
    Event e;
    e.kind = Event::MouseMove;
    e.position = position;
    queue_.push_back(e);
}
void Input::QueueTouch(int fingerId, TouchPhase phase, Vec2 position) {
    Event e;
    e.kind = Event::TouchEvent;
    e.id = fingerId;
    e.phase = phase;
    e.position = position;
    queue_.push_back(e);
}
void Input::QueueText(const std::string& utf8) {
    Event e;
    e.kind = Event::Text;
    e.text = utf8;
    queue_.push_back(e);
}
void Input::QueueKey(EditKey key) {
    Event e;
    e.kind = Event::Key;
    e.key = key;
    queue_.push_back(e);
}

void Input::QueueScroll(float notches) {
    Event e;
    e.kind = Event::Scroll;
    e.notches = notches;
    queue_.push_back(e);
}

// Touches that ended stay readable for one frame and go here, before the replay, so a finger id
// used again later starts as a new touch.
void Input::StartFrame() {
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(up_), std::end(up_), false);
    text_.clear();
    keys_.clear();
    scroll_ = 0;
    // Stays true for the whole frame, so BeginFrame comes here once more after the last event and
    // clears the presses, text and scroll.
    anyEvent_ = !queue_.empty();

    for (const Event& e : queue_) {
        switch (e.kind) {
            case Event::MouseButton:
                mouse_ = e.position;
                if (!Valid(e.id)) break;
                (e.down ? down_ : up_)[e.id] = true;
                // A press and release queued in the same frame set both down_ and up_ and leave
                // held_ false.
                held_[e.id] = e.down;
                break;
            case Event::MouseMove: mouse_ = e.position; break;
            case Event::TouchEvent: {
                auto it = std::find_if(touches_.begin(), touches_.end(),
                                       [&](const Touch& t) { return t.fingerId == e.id; });
                if (e.phase == TouchPhase::Began) {
                    if (it == touches_.end()) touches_.push_back({e.id, e.position, TouchPhase::Began});
                    break;
                }
                if (it == touches_.end()) break;
                it->position = e.position;
                if (e.phase == TouchPhase::Moved) {
                    // A touch that began this frame keeps Began, with the newer position, so its
                    // start is not lost to a move.
                    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                } else {
                    it->phase = e.phase;
                }
                break;
            }
            case Event::Text: text_ += e.text; break;
            case Event::Key: keys_.push_back(e.key); break;
            case Event::Scroll: scroll_ += e.notches; break;
        }
    }
    // The swap hands this frame's events to events_; the clear then drops the previous frame's.
    events_.swap(queue_);
    queue_.clear();
}

bool Input::GetKeyDown(EditKey key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }
