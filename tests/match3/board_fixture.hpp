#pragma once
// A loaded "Match3" scene with a seeded generator, a signed-in player (no login panel) and the
// headless audio recorder; helpers to set the board by letters and to press and swipe in pixels.
#include <gtest/gtest.h>
#include "app/runtime.hpp"
#include "tests/support/engine_holder.hpp"

#include <memory>
#include <string>
#include <vector>

#include "match3/jewel_property.hpp"
#include "match3/main_grid.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/headless/headless_audio.hpp"
#include "platform/prefs/preference_store.hpp"

class BoardTest : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 60.0;

    void SetUp() override;
    /// Loads the scene and runs its first frame; with `resume`, as Home's "Continue" does.
    void Launch(std::uint64_t seed = 7, bool resume = false);

    /// Sets every colour; rows are given top row first, one letter per jewel:
    /// R red, O orange, Y yellow, G green, B blue, P purple, W white, K pink, T teal.
    void Fill(const std::vector<std::string>& topFirst);
    /// A board without any move: colour (row + column) mod 3 of red, green, blue.
    static std::vector<std::string> NoMoveBoard();
    /// NoMoveBoard with one move: (3,4) Up completes a yellow row at row 4, columns 3 to 5.
    static std::vector<std::string> OneMove();
    /// Changes one letter of a board given top row first, by board row and column.
    static void Put(std::vector<std::string>& board, int row, int column, char letter);
    char Letter(int row, int column) const;
    std::string Column(int column) const;  // letters of a column, row 0 first

    Vec2 JewelPixel(int row, int column) const;
    void Press(Vec2 px);
    void Release(Vec2 px);
    /// Press on the jewel, move half-way, release at +delta pixels (three frames).
    void Swipe(int row, int column, Vec2 delta);
    void Step(int frames = 1) { engine->StepFrames(frames, step); }
    void StepSeconds(double s) { engine->StepSeconds(s, step); }
    int Count(const std::string& clip, const std::string& action = "play") const {
        return audio.Count(clip, action);
    }
    int CountRoots(const std::string& name) const;
    int CountOnBoard(const std::string& name) const;  // children of the board object with this name
    GameObject* Find(const std::string& name) const { return engine->Find(name); }

    double step = kStep;
    PreferenceStore prefs;
    HeadlessAudio audio;
    EngineHolder engine;
    Match3::MainGrid* grid = nullptr;
};
