#pragma once
// Routes the pointer (the first touch, or the left mouse button when no finger is down) to the
// UI: press, drag, drop, click, in the order the events came; typed text to the selected object
// when it takes text (TextInputHandler); keeps the selected object.
#include <optional>

#include "platform/engine/object_ref.hpp"
#include "platform/ui/pointer_events.hpp"
#include "platform/ui/raycast_tree.hpp"

#include "platform/ui/input.hpp"

class Engine;

class EventSystem {
public:
    /// Routes what `input` received; both must outlive it.
    EventSystem(Engine& engine, Input& input) : engine_(engine), input_(input) {}

    /// Called once per frame after the input of the frame is applied. Presses, moves, releases,
    /// scrolling and typing all arrive as events; most frames have none.
    void Process() {
        if (input_.anyEventThisFrame()) Route();
    }
    /// The topmost shown raycast target under a screen point, or nullptr. Graphics under a UI group
    /// that lets rays pass are skipped.
    GameObject* Raycast(Vec2 screenPixels) const;

    ObjectRef selected() const { return selected_; }
    /// Whether typing has somewhere to go: the selected object is an input field.
    bool wantsTextInput() const;
    /// Changes the selected object; an input field that loses the selection ends its edit.
    void SetSelected(ObjectRef object);

    float dragThreshold = 10.0f;  // screen pixels before a press becomes a drag

private:
    void Route();
    void RouteTouch(const InputEvent& e);
    void Press(Vec2 position);
    void Move(Vec2 position);
    void Release(Vec2 position);
    void FeedText();
    /// Draws the button under the press as pressed while the pointer stays over it.
    void MarkPressed(bool over);

    Engine& engine_;
    Input& input_;
    ObjectRef selected_;
    bool pressed_ = false;
    std::optional<int> pointerFinger_;  // the finger that is the pointer while it is down
    int fingersDown_ = 0;
    Vec2 mouse_;                        // the mouse's last position
    bool dragging_ = false;
    Vec2 pressPosition_, lastPosition_;
    ObjectRef pressHit_, pressTarget_, clickTarget_, dragTarget_;
    ObjectRef pressedButton_;  // the button drawn pressed, if any
    mutable RaycastTree tree_;  // a cache: Raycast stays a query
};
