#pragma once
// The full-screen picture of a rewarded video on the desktop: the serving network's name, a
// countdown, a progress bar and a close control. Closing before the end forfeits the reward, and
// a note says so for a few seconds after the video has gone.
// A simulated viewer (headless runs) closes by itself as the showing's outcome says; a player
// (window, the autoplay bot) presses the close control, which reads "Close" once the video ended.
// The overlay is a root object kept across scene loads and drawn above everything. Main thread
// only; must outlive the engine's scene (its close control calls back into it).
#include <functional>
#include <string>

#include "platform/engine/object_ref.hpp"

class Engine;
class GameObject;
class Text;
class Image;

class VideoOverlay {
public:
    enum class Viewer { Simulated, Player };
    explicit VideoOverlay(Engine& engine, Viewer viewer = Viewer::Simulated) : engine_(engine), viewer_(viewer) {}
    /// Leaves the engine alone: the overlay lives as long as the engine's scene or longer.
    ~VideoOverlay() = default;
    VideoOverlay(const VideoOverlay&) = delete;
    VideoOverlay& operator=(const VideoOverlay&) = delete;

    void SetViewer(Viewer viewer) { viewer_ = viewer; }
    bool Busy() const { return playing_; }
    /// Starts a showing of `seconds`; a simulated viewer closes after `watchSeconds` (< 0: at the
    /// end). `onClosed(watchedToEnd)` runs once, on the main loop, when it closes.
    void Play(const std::string& network, double seconds, double watchSeconds,
              std::function<void(bool watchedToEnd)> onClosed);
    /// The close control: ends the showing now.
    void Close();
    /// The back key during a showing: the same as the close control.
    void Skip() { Close(); }
    /// Whether the "no reward" note of a skipped video is shown.
    bool NoteShown() const;
    /// Advances the showing (and the note's time) by the frame's game time.
    void Tick(double dt);
    /// Whether a video is showing.
    bool Playing() const { return playing_; }
    double elapsed() const { return elapsed_; }
    /// Whether the showing has played to its end (its close control then reads "Close").
    bool Ended() const { return playing_ && elapsed_ >= length_; }
    /// The close control of the showing, or nullptr.
    GameObject* CloseControl() const;

private:
    void Build(const std::string& network);
    void Refresh();
    void ShowSkippedNote();

    Engine& engine_;
    Viewer viewer_;
    bool playing_ = false;
    double length_ = 0, elapsed_ = 0, watch_ = -1;
    std::function<void(bool)> onClosed_;
    ObjectRef root_;
    Ref<Text> countdown_;
    Ref<Text> closeCaption_;
    Ref<Image> progress_;
    ObjectRef finished_;
    ObjectRef note_;
    double noteLeft_ = 0;
};
