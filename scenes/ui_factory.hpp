#pragma once
// Small builders for the widgets that the scenes lay out. Positions are anchored positions in the
// parent's units (centre anchor and pivot unless said otherwise).
#include <functional>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/ui/widgets.hpp"

class ScrollView;

namespace Scenes {

/// A full-canvas root that the screen's widgets hang under.
GameObject& MakeCanvas(Engine& engine, const std::string& name);
/// A plain rectangle (panel, background), drawn with `sprite` if not empty.
Image& MakePanel(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, Color color,
                 const std::string& sprite = "panel");
Text& MakeLabel(GameObject& parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                float fontSize, Color color = Color::White());
/// A button with an image and a caption label as its child "Text".
Button& MakeButton(GameObject& parent, const std::string& name, const std::string& caption, Vec2 pos, Vec2 size,
                   Color color = Color::Rgb(0x3D8BFD));
/// A modal panel, hidden: a full-canvas shade "name" that dims what lies under it and takes every
/// touch (ModalShade), with its "Window" of `size` in the middle. Build it after everything it
/// must cover: later objects are drawn, and hit, above it.
GameObject& MakeModalPanel(GameObject& canvas, const std::string& name, Vec2 size,
                           Color windowColor = Color::Rgb(0xFFF4DC));
/// A note, hidden, that says a link could not be opened and shows the support address; the returned
/// function shows it for a few seconds (timed by `timer`, the component that opens the links).
std::function<void(const std::string&)> MakeLinkNote(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size,
                                                     const std::string& supportEmail, Component& timer);
/// A scroll view "name" filling `size` at `pos`; its content object ("nameContent") goes to
/// `content`. The viewport catches drags between rows.
ScrollView& MakeScrollView(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, GameObject*& content);
InputField& MakeInputField(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size,
                           const std::string& placeholder, bool password = false);

}  // namespace Scenes
