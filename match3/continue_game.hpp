#pragma once
// Match3::ContinueGame: Home's "Continue" button. Shown only while the device keeps a game in
// progress that the board can take back; a click loads the board scene with a request to resume
// it (a marker object that survives the load and that MainGrid takes at its start). "Play Jewels"
// still starts a new game. Main thread only.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

class Engine;

namespace Match3 {

class ContinueGame : public Component {
public:
    std::string boardScene = "Match3";
    int rows = 10;        // the board the kept game must fit
    int columns = 10;
    Ref<Text> scoreText;  // shows the kept game's score, may be empty
    std::string scoreFormat = "INT_NUMBER points";

    void Start() override;
    void OnClickContinue();

    /// The name of the marker object that asks the next board to resume the kept game.
    static constexpr const char* kResumeMarker = "ResumeGame";
    /// Takes the resume request, if there is one (the marker is destroyed): true when the board
    /// that starts now should resume the kept game.
    static bool TakeResumeRequest(Engine& engine);
};

}  // namespace Match3
