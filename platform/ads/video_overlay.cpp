/*
 * Shows a rewarded video as a tree of scene objects and reports through a callback whether it ran
 * to its end. Play resets the clock and builds the tree, Tick advances the time and has Refresh
 * update the changing parts, and Close removes the tree and runs the callback. The button, the
 * simulated viewer and Skip all end in Close, so whether the video counts as watched is decided in
 * one place. The skipped note is a separate root with its own timer, so it can outlast the
 * showing.
 */
#include "platform/ads/video_overlay.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/ui/widgets.hpp"

namespace {

GameObject& Child(GameObject& parent, const char* name, Vec2 pos, Vec2 size) {
    GameObject& o = parent.engine().CreateObject(name, &parent);
    o.rect.anchoredPosition = pos;
    o.rect.size = size;
    return o;
}

Text& Label(GameObject& parent, const char* name, const std::string& text, Vec2 pos, Vec2 size, float font,
            Color color) {
    Text& t = Child(parent, name, pos, size).AddComponent<Text>();
    t.text = text;
    t.fontSize = font;
    t.color = color;
    return t;
}

const double kBarWidth = 440.0;
const double kNoteSeconds = 3.0;

}  // namespace

// Call it only while Busy is false: it replaces onClosed_ and root_, so a showing still running
// would lose its callback and leave its tree behind.
void VideoOverlay::Play(const std::string& network, double seconds, double watchSeconds,
                        std::function<void(bool)> onClosed) {
    playing_ = true;
    length_ = seconds;
    elapsed_ = 0;
    watch_ = watchSeconds;
    onClosed_ = std::move(onClosed);
    Build(network);
    // Build leaves the countdown empty, so the first picture is filled in here rather than on the
    // next Tick.
    Refresh();
}

void VideoOverlay::Build(const std::string& network) {
    // A full-canvas root: the shade catches every press, so the scene below cannot be played.
    GameObject& root = engine_.CreateObject("AdVideoOverlay");
    root.rect.anchor = {0, 0};
    root.rect.pivot = {0, 0};
    root.rect.size = engine_.canvasSize();
    engine_.DontDestroyOnLoad(&root);
    Image& shade = root.AddComponent<Image>();
    shade.color = Color{12, 10, 20, 250};
    root_ = root.ref();
    const Vec2 c{0, 0};  // children sit relative to the canvas centre

    Image& screen = Child(root, "Screen", c + Vec2{0, 60}, {480, 300}).AddComponent<Image>();
    screen.sprite = "panel";
    screen.color = Color::Rgb(0x1F3B73);
    screen.raycastTarget = false;
    Label(screen.gameObject(), "Sponsor", "Rewarded video", {0, 90}, {460, 40}, 26, Color::Rgb(0xD8CCF0));
    Label(screen.gameObject(), "Network", network, {0, 20}, {460, 70}, 56, Color::White()).bold = true;
    Label(screen.gameObject(), "Hint", "Watch to the end for your reward", {0, -70}, {460, 36}, 22,
          Color::Rgb(0xF7C948));

    Image& bar = Child(root, "ProgressBack", c + Vec2{0, -140}, {static_cast<float>(kBarWidth), 18})
                     .AddComponent<Image>();
    bar.color = Color::Rgb(0x3B2A55);
    bar.raycastTarget = false;
    Image& fill = Child(bar.gameObject(), "Progress", {0, 0}, {0, 18}).AddComponent<Image>();
    fill.color = Color::Rgb(0x30A46C);
    fill.raycastTarget = false;
    // Pinned by its left edge, so a growing width extends the bar to the right only.
    fill.gameObject().rect.anchor = {0, 0.5f};
    fill.gameObject().rect.pivot = {0, 0.5f};
    progress_ = &fill;
    countdown_ = &Label(root, "Countdown", "", c + Vec2{0, -190}, {460, 50}, 34, Color::White());
    Text& done = Label(root, "Finished", "Reward earned!", c + Vec2{0, -240}, {460, 40}, 28, Color::Rgb(0xF7C948));
    done.gameObject().SetActive(false);
    finished_ = done.gameObject().ref();

    GameObject& close = Child(root, "CloseButton", Vec2{0, 0}, {120, 56});
    close.rect.anchor = {1, 1};
    close.rect.anchoredPosition = {-75, -45};
    Image& closeImage = close.AddComponent<Image>();
    closeImage.sprite = "button";
    closeImage.color = Color::Rgb(0x8E5BD6);
    Button& b = close.AddComponent<Button>();
    b.image = &closeImage;
    closeCaption_ = &Label(close, "Text", "Skip", {0, 0}, {120, 56}, 26, Color::White());
    b.AddListener([this] { Close(); });
}

GameObject* VideoOverlay::CloseControl() const {
    // Looked up by name, which must match the one given in Build.
    GameObject* root = root_.Get();
    return root ? root->FindChild("CloseButton") : nullptr;
}

void VideoOverlay::Refresh() {
    double left = std::max(0.0, length_ - elapsed_);
    bool ended = elapsed_ >= length_;
    // Rounded up: 4.2 s left reads "5 s", and "0 s" appears only at the end.
    if (Text* t = countdown_.Get()) t->text = ended ? "0 s" : std::to_string(static_cast<int>(std::ceil(left))) + " s";
    // 5 s into a 20 s video gives 440 * 0.25 = 110 units of width.
    if (Image* p = progress_.Get())
        p->gameObject().rect.size.x = static_cast<float>(kBarWidth * std::min(1.0, elapsed_ / length_));
    if (Text* t = closeCaption_.Get()) t->text = ended ? "Close" : "Skip";
    if (GameObject* f = finished_.Get()) f->SetActive(ended);
    // Scenes loaded during the showing add roots after ours; stay on top.
    if (GameObject* r = root_.Get(); r && engine_.roots().back() != r) r->SetAsLastSibling();
}

bool VideoOverlay::NoteShown() const { return note_.Get() != nullptr; }

void VideoOverlay::ShowSkippedNote() {
    if (GameObject* old = note_.Get()) engine_.Destroy(old);
    GameObject& note = engine_.CreateObject("AdSkippedNote");
    engine_.DontDestroyOnLoad(&note);
    note.rect.anchor = {0.5f, 0.5f};  // the middle of the canvas
    note.rect.size = {460, 110};
    Image& back = note.AddComponent<Image>();
    back.sprite = "panel";
    back.color = Color::Rgb(0x1F3B73);
    back.raycastTarget = false;
    Label(note, "Text", "Video skipped: no reward this time", {0, 0}, {440, 90}, 26, Color::White());
    note_ = note.ref();
    noteLeft_ = kNoteSeconds;
}

void VideoOverlay::Tick(double dt) {
    // Handled before the playing_ test, since the note is created once playing_ is false. If a new
    // video is already running, Refresh comes later in this call and puts it back above the note.
    if (GameObject* note = note_.Get()) {
        noteLeft_ -= dt;
        if (noteLeft_ <= 0) {
            engine_.Destroy(note);
            note_ = {};
        } else if (engine_.roots().back() != note) {
            note->SetAsLastSibling();
        }
    }
    if (!playing_) return;
    elapsed_ = std::min(length_, elapsed_ + dt);
    Refresh();
    if (viewer_ == Viewer::Simulated) {
        // With a 30 s video, a watch_ of 8 closes on the first Tick at or past 8 s. A negative
        // watch_, or one of 40, which the capped elapsed_ cannot reach, is left to the test below
        // and closes at 30 s.
        if (watch_ >= 0 && elapsed_ >= watch_)
            Close();
        else if (elapsed_ >= length_)
            Close();
    }
}

// elapsed_ is read and root_ cleared before the callback runs, because a Play inside the callback
// sets both anew.
void VideoOverlay::Close() {
    if (!playing_) return;
    playing_ = false;
    bool watched = elapsed_ >= length_;
    if (GameObject* o = root_.Get()) engine_.Destroy(o);
    root_ = {};
    if (!watched) ShowSkippedNote();
    // The callback may start the next showing.
    auto done = std::move(onClosed_);
    // Emptied before the call; clearing it afterwards would wipe the callback of a showing started
    // inside done.
    onClosed_ = nullptr;
    if (done) done(watched);
}
