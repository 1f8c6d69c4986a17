#pragma once
// Pictures for tests that look at a screen as a player would: a PNG read back as 32-bit ARGB
// pixels, and the current scene drawn to one.
#include <SDL.h>

#include <filesystem>
#include <string>

class Engine;

/// The PNG at `path` as ARGB8888 pixels, or nullptr when it cannot be read. The caller frees it.
SDL_Surface* LoadArgbPng(const std::string& path);

/// Draws the engine's scene as the window does (sprites, Bengali text) to folder/name, or to
/// $MATCH3_KEEP_SCREENSHOTS/name when that is set (to keep it for a person to look at), and reads
/// it back. nullptr, with a test failure, when either step fails. The caller frees it.
SDL_Surface* ShootScene(Engine& engine, const std::filesystem::path& folder, const std::string& name);

/// A PNG read back, freed with the object; `s` is nullptr when the file could not be read.
struct Picture {
    SDL_Surface* s;
    explicit Picture(const std::string& path) : s(LoadArgbPng(path)) {}
    ~Picture() { SDL_FreeSurface(s); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    /// The pixel x from the left and y from the top.
    SDL_Color At(int x, int y) const;
};

/// The share of the pixels of r whose colour lies within `tolerance` (distance in RGB) of
/// (red, green, blue).
double ColourShare(SDL_Surface* s, SDL_Rect r, Uint8 red, Uint8 green, Uint8 blue, int tolerance);
