#pragma once
// Audio without a device: voices "play" against the game clock for the clip's length (divided by
// pitch). Requests are counted from the start, and the most recent ones are kept with their time
// (a bounded history: a long bot run must not grow without end).
#include <deque>
#include <map>
#include <string>

#include "platform/audio/audio_backend.hpp"

class HeadlessAudio : public AudioBackend {
public:
    struct Event {
        double time;
        std::string clip;
        std::string action;  // "play", "pause", "resume", "stop"
    };

    void SetClock(std::function<double()> now) override { now_ = std::move(now); }
    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    bool IsPaused(VoiceId voice) const override;

    static constexpr std::size_t kHistory = 256;  // recent events kept
    /// The last kHistory requests, oldest first.
    const std::deque<Event>& events() const { return events_; }
    /// How many requests of this clip and action were made since the start (or the last clear).
    int Count(const std::string& clip, const std::string& action) const;
    void ClearEvents() {
        events_.clear();
        counts_.clear();
    }

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        float pitch;
        bool loop;
        double played;      // seconds played before the current run
        double runStart;    // game time the current run began; < 0 while paused
        bool stopped = false;
    };
    double Now() const { return now_ ? now_() : 0.0; }
    double Played(const Voice& v) const;
    void Record(const Voice& v, const char* action);

    std::function<double()> now_;
    std::map<VoiceId, Voice> voices_;
    std::deque<Event> events_;
    std::map<std::pair<std::string, std::string>, int> counts_;
    VoiceId next_ = 1;
};
