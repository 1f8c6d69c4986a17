#pragma once
// A PNG of what the engine shows now, drawn with the software renderer (no window or display
// needed).
#include <string>

#include "platform/sdl/ui_renderer.hpp"

class Engine;

bool SaveScreenshot(Engine& engine, const RenderHooks& hooks, const std::string& path, std::string& error);
