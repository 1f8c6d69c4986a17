#pragma once
// Where a registered step runs within Engine::Step: Begin phases before the component steps (input,
// UI events, HTTP completions, work posted from other threads), End phases after the routines
// (tweens, physics, preference flush, present).
enum class FrameStage { Begin, End };
