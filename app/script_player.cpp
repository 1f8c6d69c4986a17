/*
 * Parses a script into a list of commands, then plays it against a running engine, frame by frame.
 * BeforeFrame first hands over pending work (a key, the next gesture step, an unexpired wait) and
 * otherwise starts commands until one of them needs frames of its own. Start either finishes a
 * command on the spot or leaves such pending work in the player's fields; a failure sets the exit
 * status and ends the run. Objects are looked up when their command starts, so a script may name
 * things that earlier commands brought up.
 */
#include "app/script_player.hpp"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "match3/main_grid.hpp"
#include "platform/engine/engine.hpp"
#include "platform/headless/headless_input.hpp"
#include "platform/sdl/screenshot.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/input.hpp"
#include "platform/ui/widgets.hpp"

namespace App {

namespace {

// The carriage return counts as space so that scripts with Windows line ends parse alike.
std::string Trim(const std::string& s) {
    auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The first word of `rest` (taken off it), and what follows with its spaces trimmed.
std::string TakeWord(std::string& rest) {
    rest = Trim(rest);
    auto space = rest.find_first_of(" \t");
    std::string word = rest.substr(0, space);
    rest = space == std::string::npos ? "" : Trim(rest.substr(space));
    return word;
}

// The number must fill the whole string: `1.5` reaches the end of the stream, `1.5s` does not and
// is refused, as are negative values.
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    std::istringstream in(s);
    in >> out;
    return in && in.eof() && out >= 0;
}

bool ParseInt(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Matches one path segment per level: for `Canvas/Board` the object must be named Canvas, and its
// children are tried with `Board`. Siblings sharing a name are tried in turn until one leads to a
// full match. Hidden objects count too.
GameObject* FindPath(GameObject& o, const std::string& rest) {
    auto slash = rest.find('/');
    std::string head = rest.substr(0, slash);
    if (o.name != head) return nullptr;
    if (slash == std::string::npos) return &o;
    for (GameObject* child : o.children())
        if (GameObject* found = FindPath(*child, rest.substr(slash + 1))) return found;
    return nullptr;
}

// A shown button whose caption reads `caption`.
GameObject* FindButtonByCaption(GameObject& o, const std::string& caption) {
    // A hidden object ends the search below it. The caption must sit on a direct child of the
    // button, not deeper.
    if (o.pendingDestroy() || !o.activeInHierarchy()) return nullptr;
    if (o.GetComponent<Button>())
        for (GameObject* child : o.children())
            if (auto* t = child->GetComponent<Text>(); t && t->text == caption) return &o;
    for (GameObject* child : o.children())
        if (GameObject* found = FindButtonByCaption(*child, caption)) return found;
    return nullptr;
}

// Depth first, parent before children. With `shownOnly` false hidden objects match, but those
// about to be destroyed still do not.
GameObject* FindShownByName(GameObject& o, const std::string& name, bool shownOnly) {
    if (o.pendingDestroy() || (shownOnly && !o.activeInHierarchy())) return nullptr;
    if (o.name == name) return &o;
    for (GameObject* child : o.children())
        if (GameObject* found = FindShownByName(*child, name, shownOnly)) return found;
    return nullptr;
}

}  // namespace

GameObject* FindByPath(Engine& engine, const std::string& path) {
    for (GameObject* root : engine.roots())
        if (GameObject* o = FindPath(*root, path)) return o;
    // All roots are searched for a shown match before any hidden one is accepted, so a hidden
    // namesake in an earlier root does not win.
    for (bool shownOnly : {true, false})
        for (GameObject* root : engine.roots())
            if (GameObject* o = FindShownByName(*root, path, shownOnly)) return o;
    for (GameObject* root : engine.roots())
        if (GameObject* o = FindButtonByCaption(*root, path)) return o;
    return nullptr;
}

// Stops at the first bad line and returns no commands at all. `lineNo` counts blank and comment
// lines too, so messages match the file as an editor shows it.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& source, std::string& error) {
    std::vector<ScriptCommand> commands;
    std::istringstream in(source);
    std::string raw;
    int lineNo = 0;
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why + ": " + Trim(raw);
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string rest = raw;
        // A `#` starts a comment anywhere in the line, so captions and typed texts cannot contain
        // one.
        if (auto hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
        rest = Trim(rest);
        if (rest.empty()) continue;
        std::string verb = TakeWord(rest);
        ScriptCommand c{};
        c.line = lineNo;
        if (verb == "wait") {
            c.kind = ScriptCommand::Wait;
            if (!ParseNumber(rest, c.seconds)) return bad("wait takes a number of seconds");
        } else if (verb == "click") {
            c.kind = ScriptCommand::Click;
            c.path = rest;  // may hold spaces: a button's caption
            if (rest.empty()) return bad("click takes an object path");
        } else if (verb == "screenshot" || verb == "dump") {
            c.kind = verb == "dump" ? ScriptCommand::Dump : ScriptCommand::Screenshot;
            if (rest.empty() || rest.find_first_of(" \t") != std::string::npos) return bad(verb + " takes one file name");
            c.text = rest;
        } else if (verb == "type" || verb == "expect-text") {
            c.kind = verb == "type" ? ScriptCommand::Type : ScriptCommand::ExpectText;
            // The path is one word here and the text is all that follows, inner spaces included.
            // An empty text is allowed: it clears a field or expects an empty one.
            c.path = TakeWord(rest);
            c.text = rest;
            if (c.path.empty()) return bad(verb + " takes an object path and a text");
        } else if (verb == "expect-active") {
            c.kind = ScriptCommand::ExpectActive;
            c.path = TakeWord(rest);
            if (c.path.empty() || (rest != "0" && rest != "1")) return bad("expect-active takes an object path and 0 or 1");
            c.text = rest;
        } else if (verb == "drag") {
            c.kind = ScriptCommand::Drag;
            c.path = TakeWord(rest);
            c.text = TakeWord(rest);
            if (c.path.empty() || c.text.empty() || !rest.empty()) return bad("drag takes two object paths");
        } else if (verb == "key") {
            c.kind = ScriptCommand::Key;
            const std::pair<const char*, EditKey> keys[] = {{"Escape", EditKey::Back},  {"Back", EditKey::Back},
                                                            {"Return", EditKey::Return}, {"Enter", EditKey::Return},
                                                            {"Tab", EditKey::Tab},       {"Backspace", EditKey::Backspace}};
            bool known = false;
            for (const auto& [name, k] : keys)
                if (rest == name) known = true, c.key = k;
            if (!known) return bad("key takes Escape, Back, Return, Enter, Tab or Backspace");
        } else if (verb == "swipe") {
            c.kind = ScriptCommand::Swipe;
            // The declarations run left to right, so `swipe 3 4 up` gives row 3, column 4 and
            // leaves `up` for the direction.
            std::string row = TakeWord(rest), column = TakeWord(rest), dir = rest;
            const std::pair<const char*, Vec2> dirs[] = {{"up", {0, 1}}, {"down", {0, -1}}, {"left", {-1, 0}}, {"right", {1, 0}}};
            bool known = false;
            for (const auto& [name, v] : dirs)
                if (dir == name) known = true, c.direction = v;
            if (!ParseInt(row, c.row) || !ParseInt(column, c.column) || !known)
                return bad("swipe takes a row, a column and up, down, left or right");
        } else {
            return bad("unknown command '" + verb + "'");
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, RenderHooks hooks, StateFields dumpFields)
    : commands_(std::move(commands)), hooks_(std::move(hooks)), dumpFields_(std::move(dumpFields)) {}

// Returns false so that Start can return it directly and end the run.
bool ScriptPlayer::Fail(const ScriptCommand& c, const std::string& message, int status) {
    std::cerr << "match3: script line " << c.line << ": " << message << "\n";
    exitStatus_ = status;
    return false;
}

// Hands over at most one input event per frame; true lets the run go on.
bool ScriptPlayer::BeforeFrame(Engine& engine) {
    Input& in = engine.input();
    if (key_) {
        in.QueueKey(*key_);
        key_.reset();
        return true;
    }
    // One step a frame: a click takes two frames, a drag eight.
    if (!gesture_.empty()) {
        auto [step, at] = gesture_.front();
        gesture_.erase(gesture_.begin());
        if (step == 0) in.QueueMouseButton(0, true, at);
        if (step == 1) in.QueueMouseMove(at);
        if (step == 2) in.QueueMouseButton(0, false, at);
        return true;
    }
    const double now = engine.time().time;
    if (waitUntil_) {
        // The small tolerance keeps a rounding error in the game time from costing an extra frame.
        if (now < *waitUntil_ - 1e-9) return true;
        lastWaitDue_ = *waitUntil_;
        waitUntil_.reset();
    }
    while (next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_++];
        if (!Start(engine, c)) return false;
        // Calling itself again queues the first event in this same frame. For a wait of 0 it finds
        // the wait already over and goes on to the next command.
        if (waitUntil_ || !gesture_.empty() || key_) return BeforeFrame(engine);
    }
    return false;  // the script is done: an orderly end
}

bool ScriptPlayer::Start(Engine& engine, const ScriptCommand& c) {
    const double now = engine.time().time;
    // Waits in a row count from each other's due time, so that their sum holds at any step.
    double base = lastWaitDue_ >= 0 && now - lastWaitDue_ < 1.0 / 30 ? lastWaitDue_ : now;
    // Cleared by each command, so only a wait straight after a wait uses it. With a due time of
    // 1.00 reached at 1.01, a following `wait 0.5` ends at 1.50, not 1.51.
    lastWaitDue_ = -1;
    GameObject* o = nullptr;
    if (!c.path.empty()) o = FindByPath(engine, c.path);
    switch (c.kind) {
        case ScriptCommand::Wait:
            waitUntil_ = base + c.seconds;
            return true;
        case ScriptCommand::Click: {
            if (!o || !o->activeInHierarchy()) return Fail(c, "no shown object " + c.path + " to click", 3);
            Vec2 at = Headless::ScreenCentre(*o);
            // Both steps use the position found now; the object is not looked up again before the
            // release.
            gesture_ = {{0, at}, {2, at}};
            return true;
        }
        case ScriptCommand::Type: {
            InputField* field = o ? o->GetComponent<InputField>() : nullptr;
            if (!field || !o->activeInHierarchy()) return Fail(c, "no shown input field " + c.path, 3);
            // What a player's typing raises: select the field, its value changes, the edit ends.
            engine.events().SetSelected(o->ref());
            // No input events are queued: the whole edit happens at once, and the next command may
            // run in the same frame.
            field->SetText(c.text);
            engine.events().SetSelected({});
            return true;
        }
        case ScriptCommand::Swipe: {
            GameObject* board = engine.Find("Board");
            auto* grid = board ? board->GetComponent<Match3::MainGrid>() : nullptr;
            GameObject* jewel = grid ? grid->JewelAt(c.row, c.column) : nullptr;
            if (!jewel) return Fail(c, "no jewel at row " + std::to_string(c.row) + ", column " + std::to_string(c.column), 3);
            Vec2 from = Headless::ScreenCentre(*jewel);
            // Four fifths of a cell, scaled to screen units: a cell size of 100, world scale 1 and
            // canvas scale 0.5 give a reach of 40.
            float reach = grid->GetCellSize() * jewel->WorldScale().x * engine.canvasScale() * 0.8f;
            Vec2 to = from + c.direction * reach;
            gesture_ = {{0, from}, {1, Lerp(from, to, 0.5f)}, {2, to}};
            return true;
        }
        case ScriptCommand::Drag: {
            GameObject* target = FindByPath(engine, c.text);
            if (!o || !o->activeInHierarchy()) return Fail(c, "no shown object " + c.path + " to drag", 3);
            if (!target || !target->activeInHierarchy()) return Fail(c, "no shown object " + c.text + " to drag onto", 3);
            // Several steps, so that the drag starts past the threshold and is followed as a finger would.
            Vec2 from = Headless::ScreenCentre(*o), to = Headless::ScreenCentre(*target);
            gesture_ = {{0, from}};
            // The sixth move lands on `to` itself, so the release comes where the pointer already
            // is.
            for (int i = 1; i <= 6; ++i) gesture_.push_back({1, Lerp(from, to, static_cast<float>(i) / 6.0f)});
            gesture_.push_back({2, to});
            return true;
        }
        case ScriptCommand::Key:
            key_ = c.key;
            return true;
        case ScriptCommand::Screenshot: {
            std::string error;
            if (!SaveScreenshot(engine, hooks_, c.text, error)) return Fail(c, "cannot write " + c.text + ": " + error, 1);
            return true;
        }
        case ScriptCommand::Dump: {
            std::string error;
            if (!WriteStateDump(engine, dumpFields_, c.text, error)) return Fail(c, error, 1);
            return true;
        }
        case ScriptCommand::ExpectText: {
            // Visibility is not checked, so the text of a hidden object can be tested too.
            if (!o) return Fail(c, c.path + ": no such object (wanted text \"" + c.text + "\")", 3);
            std::string found;
            // An input field's own text takes precedence over a Text on the same object.
            if (auto* field = o->GetComponent<InputField>()) found = field->text();
            else if (auto* label = o->GetComponent<Text>()) found = label->text;
            else return Fail(c, c.path + ": has no text (wanted \"" + c.text + "\")", 3);
            if (found != c.text) return Fail(c, c.path + ": wanted text \"" + c.text + "\", found \"" + found + "\"", 3);
            return true;
        }
        case ScriptCommand::ExpectActive: {
            bool wanted = c.text == "1";
            // A missing object fails even when 0 is wanted; inactive means present but hidden.
            if (!o) return Fail(c, c.path + ": no such object (wanted active " + c.text + ")", 3);
            if (o->activeInHierarchy() != wanted)
                return Fail(c, c.path + ": wanted active " + c.text + ", found " + (o->activeInHierarchy() ? "1" : "0"), 3);
            return true;
        }
    }
    return true;
}

}  // namespace App
