#pragma once
// Text with SDL_ttf (HarfBuzz shaping): Latin with Noto Sans (or DejaVu Sans), Bengali with Noto
// Sans Bengali and the script "Beng". A line is split into runs by script, since the Bengali font
// has no Latin letters and SDL_ttf has no fallback. One thread at a time uses an instance; two
// instances may work on two threads (their fonts are opened and closed under one lock).
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class SdlText {
public:
    SdlText();
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    bool ok() const { return ok_; }
    /// A new surface (caller frees) with the text in one line at `px` pixels, or nullptr.
    SDL_Surface* RenderLine(const std::string& utf8, int px, bool bold, SDL_Color color);
    /// The text broken into lines no wider than maxWidth where spaces allow.
    std::vector<std::string> BreakLines(const std::string& utf8, int px, bool bold, int maxWidth);
    /// The height in pixels of RenderLines' picture of these lines, without drawing them.
    int LinesHeight(const std::vector<std::string>& lines, int px, bool bold);
    /// The lines one under the other, centred; nullptr if none has anything to draw.
    SDL_Surface* RenderLines(const std::vector<std::string>& lines, int px, bool bold, SDL_Color color);
    /// Width in pixels of a line; with `height`, also the height of its picture.
    int Measure(const std::string& utf8, int px, bool bold, int* height = nullptr);

    struct Run {
        std::string text;
        bool bengali;
    };
    /// Splits into runs of Bengali (U+0980..U+09FF, with joiners and the danda) and everything else.
    static std::vector<Run> SplitByScript(const std::string& utf8);

private:
    TTF_Font* Font(bool bengali, bool bold, int px);
    std::string latinPath_[2], bengaliPath_[2];
    struct Face {
        TTF_Font* font = nullptr;
        int px = 0;  // the size it is set to now
    };
    // One open font per script and weight, set to the size asked for each time: a font opened per
    // size kept a FreeType face and HarfBuzz's copies of its tables for every size on the screen.
    std::map<std::tuple<bool, bool>, Face> fonts_;
    bool ok_ = false;
};
