/*
 * Simulates playback by arithmetic on the game clock: a voice stores the seconds already played
 * and the start of its current run. Pause folds the run into the stored amount and makes runStart
 * negative; Resume opens a new run. Nothing fires when a clip ends: IsPlaying works it out when
 * asked, and the voice stays in the map until Stop.
 */
#include "platform/headless/headless_audio.hpp"


VoiceId HeadlessAudio::Play(std::shared_ptr<const AudioClip> clip, float, float pitch, bool loop) {
    VoiceId id = next_++;
    Voice v{std::move(clip), pitch > 0.0f ? pitch : 1.0f, loop, 0.0, Now()};
    // Recorded before the move below empties v.
    Record(v, "play");
    voices_.emplace(id, std::move(v));
    return id;
}

double HeadlessAudio::Played(const Voice& v) const {
    // With 1 s stored, pitch 2 and a run from 10 to 13, this gives 1 + 3 * 2 = 7.
    return v.played + (v.runStart >= 0.0 ? (Now() - v.runStart) * v.pitch : 0.0);
}

void HeadlessAudio::Pause(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || !IsPlaying(voice)) return;
    // Must come before runStart turns negative, or the current run would be lost.
    it->second.played = Played(it->second);
    it->second.runStart = -1.0;
    Record(it->second, "pause");
}

void HeadlessAudio::Resume(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || !IsPaused(voice)) return;
    it->second.runStart = Now();
    Record(it->second, "resume");
}

void HeadlessAudio::Stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Record(it->second, "stop");
    voices_.erase(it);
}

bool HeadlessAudio::IsPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.runStart < 0.0) return false;
    return it->second.loop || Played(it->second) < it->second.clip->seconds();
}

bool HeadlessAudio::IsPaused(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && it->second.runStart < 0.0;
}

void HeadlessAudio::Record(const Voice& v, const char* action) {
    std::string clip = v.clip ? v.clip->name : std::string();
    // Totals live apart from the history, so they still count events dropped from it.
    ++counts_[{clip, action}];
    if (events_.size() == kHistory) events_.pop_front();
    events_.push_back({Now(), std::move(clip), action});
}

int HeadlessAudio::Count(const std::string& clip, const std::string& action) const {
    auto it = counts_.find({clip, action});
    return it == counts_.end() ? 0 : it->second;
}
