#pragma once
// Where a frame phase runs: Begin phases before the components' steps, End phases after them.
enum class FrameStage { Begin, End };
