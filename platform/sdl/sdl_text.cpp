/*
 * Measures, wraps and draws UTF-8 text that may mix Bengali with other scripts. The constructor
 * settles which font files to use, and Font opens each face when it is first asked for and resizes
 * it after that. Measure and RenderLine walk the same runs from SplitByScript, so measured sizes
 * agree with drawn ones; BreakLines and LinesHeight rest on Measure, RenderLines on RenderLine.
 * The open faces are shared by these calls and keep the last size set, so a font must be fetched
 * through Font again before each use.
 */
#include "platform/sdl/sdl_text.hpp"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/engine/log.hpp"
#include "platform/system/utf8.hpp"

namespace {
// FreeType's library, which every font shares, is changed by opening and closing a face.
std::mutex g_openClose;

// The order of the paths is the order of preference. An empty string means none exists, which the
// constructor tests for.
std::string FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (std::filesystem::exists(p)) return p;
    return {};
}

}  // namespace

SdlText::SdlText() {
    // SDL_ttf is initialised once for the process; a later instance finds it running and skips
    // this.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Warning(std::string("Fonts are not available: ") + TTF_GetError());
        return;
    }
    const char* noto = "/usr/share/fonts/truetype/noto/";
    latinPath_[0] = FirstExisting({"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    latinPath_[1] = FirstExisting({"/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    bengaliPath_[0] = std::string(noto) + "NotoSansBengali-Regular.ttf";
    bengaliPath_[1] = std::string(noto) + "NotoSansBengali-Bold.ttf";
    if (latinPath_[0].empty()) {
        Log::Warning("No Latin font found; install fonts-noto-core or fonts-dejavu-core");
        return;
    }
    // From here both Latin weights have a path, so bold text comes out regular rather than
    // missing.
    if (latinPath_[1].empty()) latinPath_[1] = latinPath_[0];
    if (!std::filesystem::exists(bengaliPath_[0])) {
        Log::Warning("Noto Sans Bengali was not found; install fonts-noto-core to read the Bengali texts");
        // Bengali runs still get a font to open, and Latin text is unaffected, so the instance
        // counts as usable.
        bengaliPath_[0] = bengaliPath_[1] = latinPath_[0];
    } else if (!std::filesystem::exists(bengaliPath_[1])) {
        bengaliPath_[1] = bengaliPath_[0];
    }
    ok_ = true;
}

SdlText::~SdlText() {
    std::lock_guard<std::mutex> lock(g_openClose);
    for (auto& [key, face] : fonts_) TTF_CloseFont(face.font);
}

// The returned font stays owned by fonts_ and must not be closed by the caller. A failed open is
// not remembered, so the next call tries again and logs again.
TTF_Font* SdlText::Font(bool bengali, bool bold, int px) {
    // Clamped before the comparison below, because Face::px holds clamped sizes: a request for 3
    // is kept as 6, one for 1000 as 400.
    px = std::clamp(px, 6, 400);
    auto key = std::make_tuple(bengali, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        Face& face = it->second;
        // Setting a size throws away the glyphs already made, so it is done only on a real change.
        if (face.px != px) {
            if (TTF_SetFontSize(face.font, px) != 0) {
                Log::Warning(std::string("Cannot set the font size: ") + TTF_GetError());
                return nullptr;
            }
            face.px = px;
        }
        return face.font;
    }
    const std::string& path = (bengali ? bengaliPath_ : latinPath_)[bold ? 1 : 0];
    TTF_Font* f = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_openClose);
        f = TTF_OpenFont(path.c_str(), px);
    }
    if (!f) {
        Log::Warning("Cannot open the font " + path + ": " + TTF_GetError());
        return nullptr;
    }
    if (bengali) TTF_SetFontScriptName(f, "Beng");  // without it Bengali comes out unshaped
    // Light hinting (vertical only, by FreeType's own hinter): the fonts' TrueType bytecode took a
    // fifth of the start-up, for a sharpness that anti-aliased text at these sizes does not need.
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = Face{f, px};
    return f;
}

// Joined in order, the runs give back the input bytes. "Hi, বাংলা!" becomes "Hi, " and "বাংলা!":
// the comma, space and exclamation mark each stay with the run before them.
std::vector<SdlText::Run> SdlText::SplitByScript(const std::string& utf8) {
    std::vector<Run> runs;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t start = i;
        char32_t cp = Utf8::Next(utf8, i);
        // The joiners and the danda lie outside the Bengali block; without them here a word would
        // be cut at a joiner and its letters shaped apart.
        bool bengali = (cp >= 0x0980 && cp <= 0x09FF) || cp == 0x200C || cp == 0x200D || cp == 0x0964 || cp == 0x0965;
        // Spaces and punctuation join the run they stand in.
        bool neutral = cp == ' ' || cp == ',' || cp == '.' || cp == '?' || cp == '!';
        // A neutral character at the very start has no run to join and opens a non-Bengali one.
        // Digits and other signs are not neutral, so they end a Bengali run.
        if (!runs.empty() && (neutral || runs.back().bengali == bengali)) {
            runs.back().text.append(utf8, start, i - start);
        } else {
            runs.push_back({utf8.substr(start, i - start), bengali});
        }
    }
    return runs;
}

int SdlText::Measure(const std::string& utf8, int px, bool bold, int* height) {
    int total = 0;
    if (height) *height = 0;
    for (const Run& r : SplitByScript(utf8)) {
        TTF_Font* f = Font(r.bengali, bold, px);
        int w = 0, h = 0;
        // A run that cannot be sized adds nothing, just as RenderLine leaves out a run it cannot
        // draw.
        if (f && TTF_SizeUTF8(f, r.text.c_str(), &w, &h) == 0) {
            total += w;
            if (height) *height = std::max(*height, h);
        }
    }
    return total;
}

SDL_Surface* SdlText::RenderLine(const std::string& utf8, int px, bool bold, SDL_Color color) {
    if (!ok_ || utf8.empty()) return nullptr;
    std::vector<SDL_Surface*> parts;
    int width = 0, height = 0;
    for (const Run& r : SplitByScript(utf8)) {
        TTF_Font* f = Font(r.bengali, bold, px);
        SDL_Surface* s = f ? TTF_RenderUTF8_Blended(f, r.text.c_str(), color) : nullptr;
        if (!s) continue;
        parts.push_back(s);
        width += s->w;
        height = std::max(height, s->h);
    }
    if (parts.empty()) return nullptr;
    // A single run needs no joining; its surface goes straight to the caller, who frees it.
    if (parts.size() == 1) return parts[0];
    SDL_Surface* line = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    int x = 0;
    for (SDL_Surface* s : parts) {
        // Copies colour and alpha unchanged. Blending onto the transparent line would darken the
        // soft edges of the letters.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_Rect dst{x, (height - s->h) / 2, s->w, s->h};
        SDL_BlitSurface(s, nullptr, line, &dst);
        x += s->w;
        SDL_FreeSurface(s);
    }
    return line;
}

std::vector<std::string> SdlText::BreakLines(const std::string& utf8, int px, bool bold, int maxWidth) {
    // Greedy line breaking at spaces.
    std::vector<std::string> lines;
    std::string current;
    std::size_t i = 0;
    // The index may equal the size, after a trailing space or for empty text; the last word is
    // then empty and the loop ends.
    while (i <= utf8.size()) {
        std::size_t space = utf8.find(' ', i);
        std::string word = utf8.substr(i, space == std::string::npos ? std::string::npos : space - i);
        std::string candidate = current.empty() ? word : current + " " + word;
        // The whole candidate is measured, spaces included: with maxWidth 100, words of 60 and 50
        // do not share a line. A word too wide by itself still gets its own line, since an empty
        // current is never pushed.
        if (!current.empty() && Measure(candidate, px, bold) > maxWidth) {
            lines.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        if (space == std::string::npos) break;
        i = space + 1;
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// Adds the heights RenderLines would stack, so a caller can try several sizes before drawing. An
// empty line adds 0, and RenderLines gives it no row either.
int SdlText::LinesHeight(const std::vector<std::string>& lines, int px, bool bold) {
    int total = 0;
    for (const std::string& l : lines) {
        int h = 0;
        Measure(l, px, bold, &h);
        total += h;
    }
    return total;
}

SDL_Surface* SdlText::RenderLines(const std::vector<std::string>& lines, int px, bool bold, SDL_Color color) {
    // Each line is drawn with RenderLine (so runs are split), centred.
    std::vector<SDL_Surface*> rendered;
    int width = 0, height = 0;
    for (const auto& l : lines) {
        SDL_Surface* s = RenderLine(l, px, bold, color);
        if (!s) continue;
        rendered.push_back(s);
        width = std::max(width, s->w);
        height += s->h;
    }
    if (rendered.empty()) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    int y = 0;
    for (SDL_Surface* s : rendered) {
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_Rect dst{(width - s->w) / 2, y, s->w, s->h};
        SDL_BlitSurface(s, nullptr, out, &dst);
        y += s->h;
        SDL_FreeSurface(s);
    }
    return out;
}
