#pragma once
// The stages of a frame that services hook into: Begin phases run after the frame's time is sampled
// and before the components; End phases run after the routines, before deferred destroys and scene loads.
enum class FrameStage { Begin, End };
