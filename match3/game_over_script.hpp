#pragma once
// Match3::GameOverScript: the game-over panel. Shows the final and the best score from the moment
// it is shown (before its first frame is drawn); Replay starts a new game by loading the current
// scene again.
#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class GameOverScript : public Component {
public:
    Ref<Text> gameOverScoreText;
    Ref<Text> gameOverBestScoreText;

    void Start() override;
    void OnEnable() override;
    void Replay();

private:
    void FillLabels();
};

}  // namespace Match3
