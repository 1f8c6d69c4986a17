#pragma once
// Scripted input for headless runs (--script FILE): bug reports, demos and black-box tests of
// every screen. One command a line; `#` starts a comment:
//   wait SECONDS                  game time
//   click PATH                    press and release at the centre of the shown object PATH
//   type PATH TEXT                select the input field, replace its text, end the edit
//   swipe ROW COL up|down|left|right   on the match-3 board
//   drag FROM TO                  press at the centre of FROM, move in steps, release over TO
//   key Escape|Back|Return|Tab|Backspace   one key press (Escape is the phone's back key)
//   screenshot FILE | dump FILE   the picture / the state dump, now
//   expect-text PATH TEXT | expect-active PATH 0|1
// PATH is an object's path from its scene root ("Canvas/LoginPanel/Window/CloseButton"), its name,
// or (for click) the caption of a shown button ("Play Jewels").
// A line that cannot be read is refused before the run starts (exit status 2); an expectation that
// does not hold prints the path, the wanted and the found value and ends the run (status 3).
// After the last line the run ends in order. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "app/state_dump.hpp"
#include "platform/engine/vec2.hpp"
#include "platform/sdl/ui_renderer.hpp"
#include "platform/ui/input.hpp"

class Engine;
class GameObject;

namespace App {

struct ScriptCommand {
    enum Kind { Wait, Click, Type, Swipe, Drag, Key, Screenshot, Dump, ExpectText, ExpectActive } kind;
    int line = 0;
    double seconds = 0;
    std::string path, text;  // the object, and the text / file / wanted value
    int row = 0, column = 0;
    Vec2 direction;
    EditKey key = EditKey::Return;
};

/// Reads a script; nullopt with `error` naming the line that cannot be read.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& source, std::string& error);

class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptCommand> commands, RenderHooks hooks, StateFields dumpFields);

    /// Runs before every frame: queues the input of the current command, or carries out the
    /// commands that take no time. False once the run is to end.
    bool BeforeFrame(Engine& engine);
    /// 0, or 3 after an expectation failed (1 if a file could not be written).
    int exitStatus() const { return exitStatus_; }
    bool finished() const { return next_ >= commands_.size() && gesture_.empty() && !key_; }

private:
    bool Start(Engine& engine, const ScriptCommand& c);  // false: the run ends
    bool Fail(const ScriptCommand& c, const std::string& message, int status);

    std::vector<ScriptCommand> commands_;
    RenderHooks hooks_;
    StateFields dumpFields_;
    std::size_t next_ = 0;
    std::optional<double> waitUntil_;
    double lastWaitDue_ = -1;
    std::vector<std::pair<int, Vec2>> gesture_;  // steps still to queue: 0 press, 1 move, 2 release
    std::optional<EditKey> key_;                 // a key to queue before the next frame
    int exitStatus_ = 0;
};

/// The object at a path from a scene root ("Canvas/Board"), else the first with that name
/// (shown ones first), else a shown button with that caption. nullptr when there is none.
GameObject* FindByPath(Engine& engine, const std::string& path);

}  // namespace App
