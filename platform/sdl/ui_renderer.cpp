#include "platform/sdl/ui_renderer.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <tuple>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "platform/engine/engine.hpp"

namespace {
constexpr std::size_t kTextCacheLimit = 512;
// Sizes of one sprite painted exactly as drawn; beyond them (a size that changes from frame to
// frame, as a shrinking jewel's) sizes are rounded to a few textures and scaled.
constexpr int kExactSizesPerSprite = 16;
// Fewer new sprites than this are painted on this thread: a worker would cost more than it saves.
constexpr std::size_t kSpritesWorthAWorker = 4;
// Fewer new labels than this are all set on this thread.
constexpr std::size_t kLabelsWorthAWorker = 4;

SDL_Color ToSdl(Color c) { return SDL_Color{c.r, c.g, c.b, c.a}; }
bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
int Bucket(int v) { return std::max(4, (v + 3) / 4 * 4); }
}  // namespace

bool UiRenderer::Item::operator==(const Item& o) const {
    return kind == o.kind && key == o.key && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w &&
           dst.h == o.dst.h && angle == o.angle && SameColor(color, o.color) && px == o.px && bold == o.bold &&
           align == o.align && clip.x == o.clip.x && clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h &&
           caret == o.caret && (caret == 0 || SameColor(caretColor, o.caretColor));
}

UiRenderer::UiRenderer(SDL_Renderer* renderer, RenderHooks hooks) : renderer_(renderer), hooks_(std::move(hooks)) {}

UiRenderer::~UiRenderer() {
    for (auto& [k, t] : sprites_) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        if (t.right) SDL_DestroyTexture(t.right);
    }
    for (auto& [k, t] : texts_) SDL_DestroyTexture(t.texture);
}

void UiRenderer::ToPixels(Engine& engine, const std::vector<DrawItem>& list, std::vector<Item>& out) {
    out.clear();
    const int screenH = static_cast<int>(engine.screenSize().y);
    const float canvasScale = engine.canvasScale();
    for (const DrawItem& d : list) {
        Vec2 p0 = engine.CanvasToScreen(d.bottomLeft), p1 = engine.CanvasToScreen(d.bottomLeft + d.size);
        SDL_Rect dst{static_cast<int>(std::lround(p0.x)), screenH - static_cast<int>(std::lround(p1.y)),
                     static_cast<int>(std::lround(p1.x - p0.x)), static_cast<int>(std::lround(p1.y - p0.y))};
        SDL_Color c = ToSdl(d.color);
        double angle = -d.rotation;  // SDL turns clockwise with y down
        SDL_Rect clip{0, 0, -1, -1};
        if (d.clipped) {
            Vec2 c0 = engine.CanvasToScreen(d.clipBottomLeft), c1 = engine.CanvasToScreen(d.clipBottomLeft + d.clipSize);
            clip = {static_cast<int>(std::lround(c0.x)), screenH - static_cast<int>(std::lround(c1.y)),
                    static_cast<int>(std::lround(c1.x - c0.x)), static_cast<int>(std::lround(c1.y - c0.y))};
        }
        if (d.kind != DrawItem::Label) {
            if (dst.w > 0 && dst.h > 0)
                out.push_back({d.kind == DrawItem::Fill ? Item::Fill : Item::Sprite, d.key, dst, angle, c, 0, false, 1, clip});
            continue;
        }
        Item item{Item::Label, d.legacyText ? LegacyText(d.key) : d.key, dst, angle, c};
        item.clip = clip;
        item.px = std::max(6, static_cast<int>(std::lround(d.fontSize * canvasScale)));
        item.bold = d.bold;
        item.align = d.align == TextAlign::Left ? 0 : d.align == TextAlign::Right ? 2 : 1;
        item.caret = d.caret == TextCaret::Start ? 1 : d.caret == TextCaret::End ? 2 : 0;
        item.caretColor = ToSdl(d.caretColor);
        out.push_back(std::move(item));
    }
}

const std::string& UiRenderer::LegacyText(const std::string& text) {
    if (!hooks_.legacyText) return text;
    auto it = legacy_.find(text);
    if (it == legacy_.end()) {
        if (legacy_.size() > kTextCacheLimit) legacy_.clear();
        it = legacy_.emplace(text, hooks_.legacyText(text)).first;
    }
    return it->second;
}

UiRenderer::SpriteSize UiRenderer::SizeFor(const std::string& name, int w, int h, double angle) {
    auto keyOf = [&name](int kw, int kh) { return name + "@" + std::to_string(kw) + "x" + std::to_string(kh); };
    int ends = angle == 0 && hooks_.rowEnds && hooks_.spriteColumns ? hooks_.rowEnds(name, w, h) : -1;
    if (ends == 0) {  // whole rows of one colour: one column, the same at any width
        std::string exact = keyOf(1, h) + "rows";
        if (sprites_.count(exact) || exactSizes_[name] < kExactSizesPerSprite) return {name, exact, w, h, true, 0};
        return {name, keyOf(1, Bucket(h)) + "rows", w, Bucket(h), false, 0};
    }
    if (ends > 0 && 2 * ends < w) {
        std::string exact = keyOf(w, h) + "ends";
        if (sprites_.count(exact) || exactSizes_[name] < kExactSizesPerSprite) return {name, exact, w, h, true, ends};
    }
    // Large pictures are smooth shapes: drawing them at half size and scaling up looks the same
    // and takes a quarter of the start-up time.
    if (w * h > 120000) {
        w /= 2;
        h /= 2;
    } else {
        // Drawn at its own size, a sprite is copied as it is; a scaled copy costs several times more.
        std::string exact = keyOf(w, h);
        if (sprites_.count(exact) || exactSizes_[name] < kExactSizesPerSprite) return {name, exact, w, h, true};
    }
    w = Bucket(w);
    h = Bucket(h);
    return {name, keyOf(w, h), w, h, false};
}

SDL_Texture* UiRenderer::MakeTexture(const std::vector<std::uint32_t>& pixels, int w, int h, bool* opaque) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // An opaque picture is copied without blending (the same pixels, in half the time) unless it is
    // drawn faded.
    if (opaque)
        *opaque = std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xFF; });
    return texture;
}

void UiRenderer::PaintSprite(Painted& p) const {
    const SpriteSize& s = p.size;
    if (s.ends < 0) {
        p.known = hooks_.sprite && hooks_.sprite(s.name, s.w, s.h, p.pixels);
        return;
    }
    auto columns = [&](int x0, int x1, std::vector<std::uint32_t>& out) {
        return hooks_.spriteColumns(s.name, s.w, s.h, x0, x1, out);
    };
    if (s.ends == 0) {
        p.known = columns(0, 1, p.middle);
        return;
    }
    p.known = columns(0, s.ends, p.pixels) && columns(s.ends, s.ends + 1, p.middle) &&
              columns(s.w - s.ends, s.w, p.right);
}

UiRenderer::Texture UiRenderer::Upload(Painted& painted) {
    Texture t;
    const SpriteSize& size = painted.size;
    if (painted.known && size.ends >= 0) {
        std::vector<std::uint32_t>& rows = rowColours_[size.key];
        rows = std::move(painted.middle);
        t.rows = &rows;
        t.ends = size.ends;
        if (size.ends > 0) {
            t.texture = MakeTexture(painted.pixels, size.ends, size.h);
            t.right = MakeTexture(painted.right, size.ends, size.h);
        }
        t.w = size.w;
        t.h = size.h;
    } else if (painted.known) {
        t.texture = MakeTexture(painted.pixels, size.w, size.h, &t.opaque);
        if (t.texture) {
            t.w = size.w;
            t.h = size.h;
        }
    }
    if (size.exact) ++exactSizes_[size.name];
    sprites_[size.key] = t;  // an unknown sprite is remembered as none and drawn as a plain rectangle
    return t;
}

UiRenderer::Texture UiRenderer::SpriteTexture(const std::string& name, int w, int h, double angle) {
    SpriteSize size = SizeFor(name, w, h, angle);
    auto it = sprites_.find(size.key);
    if (it != sprites_.end()) return it->second;
    Painted painted{size, false, {}, {}, {}};
    PaintSprite(painted);
    return Upload(painted);
}

void UiRenderer::PrepareNew(const std::vector<Item>& items) {
    std::vector<Painted> toPaint;
    std::set<std::string> seen;
    for (const Item& item : items) {
        if (item.kind != Item::Sprite) continue;
        SpriteSize size = SizeFor(item.key, item.dst.w, item.dst.h, item.angle);
        if (sprites_.count(size.key) || !seen.insert(size.key).second) continue;
        toPaint.push_back(Painted{size, false, {}, {}, {}});
    }
    // Each label's key in the text cache, made once for this and for Render.
    textKeys_.assign(items.size(), std::string());
    std::vector<Written> toWrite;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.kind != Item::Label || item.key.empty()) continue;
        textKeys_[i] = TextKey(item);
        if (texts_.count(textKeys_[i]) || !seen.insert(textKeys_[i]).second) continue;
        toWrite.push_back(Written{&item, textKeys_[i], nullptr});
    }
    bool paintAside = toPaint.size() >= kSpritesWorthAWorker, writeAside = toWrite.size() >= kLabelsWorthAWorker;
    if (!paintAside && !writeAside) return;  // Render makes them as it meets them
#ifdef __EMSCRIPTEN__
    for (Painted& p : toPaint) PaintSprite(p);
    for (Written& w : toWrite) w.surface = TextSurface(text_, *w.item);
#else
    // The labels in order of size (a font set to another size forgets the glyphs it has made),
    // shared between this thread and a worker with fonts of its own by the letters each has; the
    // sprites are painted by a worker, and by each of the two others once its labels are set.
    std::stable_sort(toWrite.begin(), toWrite.end(), [](const Written& a, const Written& b) {
        return std::tie(a.item->bold, a.item->px) < std::tie(b.item->bold, b.item->px);
    });
    std::vector<Written*> mine, aside;
    std::size_t mineLetters = 0, asideLetters = 0;
    for (Written& w : toWrite) {
        bool toAside = writeAside && asideLetters < mineLetters;
        (toAside ? aside : mine).push_back(&w);
        (toAside ? asideLetters : mineLetters) += w.item->key.size();
    }
    // The largest first, so that no thread starts a long one when the others are done.
    std::stable_sort(toPaint.begin(), toPaint.end(),
                     [](const Painted& a, const Painted& b) { return a.size.w * a.size.h > b.size.w * b.size.h; });
    std::atomic<std::size_t> next{0};
    auto paint = [this, &toPaint, &next] {
        for (std::size_t i = next++; i < toPaint.size(); i = next++) PaintSprite(toPaint[i]);
    };
    std::thread painter, writer;
    if (paintAside) painter = std::thread(paint);
    if (!aside.empty())
        writer = std::thread([this, &aside, &paint] {
            for (Written* w : aside) w->surface = TextSurface(asideText_, *w->item);
            paint();
        });
    for (Written* w : mine) w->surface = TextSurface(text_, *w->item);
    paint();
    if (writer.joinable()) writer.join();
    if (painter.joinable()) painter.join();
#endif
    for (Painted& p : toPaint) Upload(p);
    for (Written& w : toWrite) UploadText(w.key, w.surface);
}

std::string UiRenderer::TextKey(const Item& item) {
    return item.key + '\x1f' + std::to_string(item.px) + (item.bold ? "b" : "r") + std::to_string(item.color.r) +
           "," + std::to_string(item.color.g) + "," + std::to_string(item.color.b) + "," +
           std::to_string(item.dst.w) + "," + std::to_string(item.dst.h);
}

UiRenderer::Texture UiRenderer::TextTexture(const Item& item, const std::string& key) {
    auto it = texts_.find(key);
    if (it != texts_.end()) return it->second;
    return UploadText(key, TextSurface(text_, item));
}

SDL_Surface* UiRenderer::TextSurface(SdlText& text, const Item& item) {
    SDL_Color opaque{item.color.r, item.color.g, item.color.b, 255};
    int px = item.px;
    if (item.dst.h < px * 2.4) {
        // One line, smaller if it does not fit; drawn before it is measured, since most fit.
        SDL_Surface* s = text.RenderLine(item.key, px, item.bold, opaque);
        if (!s || s->w <= item.dst.w) return s;
        int width = s->w;
        SDL_FreeSurface(s);
        return text.RenderLine(item.key, std::max(6, px * item.dst.w / width), item.bold, opaque);
    }
    int width = text.Measure(item.key, px, item.bold);
    if (width <= item.dst.w) return text.RenderLine(item.key, px, item.bold, opaque);
    // A paragraph: wrap it, smaller until it fits the label's height (laid out at each size, drawn
    // at the last; at the smallest size tried when none fits).
    std::vector<std::string> lines;
    for (int tries = 0; tries < 8; ++tries) {
        lines = text.BreakLines(item.key, px, item.bold, item.dst.w);
        if (tries == 7 || px <= 8 || text.LinesHeight(lines, px, item.bold) <= item.dst.h) break;
        px = std::max(8, px * 9 / 10);
    }
    return text.RenderLines(lines, px, item.bold, opaque);
}

UiRenderer::Texture UiRenderer::UploadText(const std::string& key, SDL_Surface* s) {
    if (texts_.size() > kTextCacheLimit) {
        for (auto& [k, t] : texts_) SDL_DestroyTexture(t.texture);
        texts_.clear();
    }
    Texture t;
    if (s) {
        t.texture = SDL_CreateTextureFromSurface(renderer_, s);
        t.w = s->w;
        t.h = s->h;
        SDL_FreeSurface(s);
        if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
    texts_[key] = t;
    return t;
}

void UiRenderer::CopyScaledInBands(const Texture& t, const SDL_Rect& dst) {
    // The software renderer scales through temporary pictures the size of what it draws: for a
    // background that is some 2 MB a frame, allocated and freed. Drawn in bands of rows, each
    // temporary is a band's size; the bands meet where the whole picture's rows would.
    constexpr int kBandRows = 24;
    for (int sy = 0; sy < t.h; sy += kBandRows) {
        int rows = std::min(kBandRows, t.h - sy);
        int y0 = dst.y + sy * dst.h / t.h, y1 = dst.y + (sy + rows) * dst.h / t.h;
        if (y1 <= y0) continue;
        SDL_Rect from{0, sy, t.w, rows}, to{dst.x, y0, dst.w, y1 - y0};
        SDL_RenderCopy(renderer_, t.texture, &from, &to);
    }
}

void UiRenderer::DrawRowSprite(const Texture& t, const Item& item) {
    if (t.ends == 0) {
        FillRows(*t.rows, item.dst, item.color);
        return;
    }
    for (SDL_Texture* end : {t.texture, t.right}) {
        if (!end) continue;
        SDL_SetTextureColorMod(end, item.color.r, item.color.g, item.color.b);
        SDL_SetTextureAlphaMod(end, item.color.a);
    }
    const SDL_Rect& d = item.dst;
    SDL_Rect left{d.x, d.y, t.ends, d.h}, right{d.x + d.w - t.ends, d.y, t.ends, d.h};
    if (t.texture) SDL_RenderCopy(renderer_, t.texture, nullptr, &left);
    if (t.right) SDL_RenderCopy(renderer_, t.right, nullptr, &right);
    FillRows(*t.rows, SDL_Rect{d.x + t.ends, d.y, d.w - 2 * t.ends, d.h}, item.color);
}

void UiRenderer::FillRows(const std::vector<std::uint32_t>& rows, const SDL_Rect& dst, SDL_Color color) {
    const int n = static_cast<int>(rows.size()), h = dst.h;
    if (n == 0) return;
    auto tint = [](std::uint32_t channel, Uint8 by) { return static_cast<Uint8>(channel * by / 255); };
    for (int y = 0; y < h;) {
        // The rows of one colour together (a column rounded to another height repeats some).
        std::uint32_t p = rows[static_cast<std::size_t>(y) * n / h];
        int end = y + 1;
        while (end < h && rows[static_cast<std::size_t>(end) * n / h] == p) ++end;
        Uint8 a = tint(p >> 24, color.a);
        if (a > 0) {
            SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, tint(p >> 16 & 0xFF, color.r), tint(p >> 8 & 0xFF, color.g),
                                   tint(p & 0xFF, color.b), a);
            SDL_Rect band{dst.x, dst.y + y, dst.w, end - y};
            SDL_RenderFillRect(renderer_, &band);
        }
        y = end;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void UiRenderer::Render(const std::vector<Item>& items) {
    SDL_SetRenderDrawColor(renderer_, 12, 8, 20, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_Rect clip{0, 0, -1, -1};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.clip.x != clip.x || item.clip.y != clip.y || item.clip.w != clip.w || item.clip.h != clip.h) {
            clip = item.clip;
            SDL_RenderSetClipRect(renderer_, clip.w >= 0 ? &clip : nullptr);
        }
        switch (item.kind) {
            case Item::Fill:
                SDL_SetRenderDrawColor(renderer_, item.color.r, item.color.g, item.color.b, item.color.a);
                SDL_RenderFillRect(renderer_, &item.dst);
                break;
            case Item::Sprite: {
                Texture t = SpriteTexture(item.key, item.dst.w, item.dst.h, item.angle);
                if (t.rows) {
                    DrawRowSprite(t, item);
                    break;
                }
                if (!t.texture) {
                    SDL_SetRenderDrawColor(renderer_, item.color.r, item.color.g, item.color.b, item.color.a);
                    SDL_RenderFillRect(renderer_, &item.dst);
                    break;
                }
                SDL_SetTextureColorMod(t.texture, item.color.r, item.color.g, item.color.b);
                SDL_SetTextureAlphaMod(t.texture, item.color.a);
                SDL_SetTextureBlendMode(t.texture,
                                        t.opaque && item.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                if (item.angle == 0 && (t.w != item.dst.w || t.h != item.dst.h)) CopyScaledInBands(t, item.dst);
                else SDL_RenderCopyEx(renderer_, t.texture, nullptr, &item.dst, item.angle, nullptr, SDL_FLIP_NONE);
                break;
            }
            case Item::Label: {
                Texture t = item.key.empty() ? Texture{} : TextTexture(item, textKeys_[i]);
                int x = item.align == 0 ? item.dst.x : item.align == 2 ? item.dst.x + item.dst.w - t.w
                                                                       : item.dst.x + (item.dst.w - t.w) / 2;
                if (t.texture) {
                    SDL_SetTextureAlphaMod(t.texture, item.color.a);
                    SDL_Rect dst{x, item.dst.y + (item.dst.h - t.h) / 2, t.w, t.h};
                    // Unturned text is copied straight; the turning path makes a turned copy of the
                    // picture first, even at 0 degrees.
                    if (item.angle == 0) SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
                    else SDL_RenderCopyEx(renderer_, t.texture, nullptr, &dst, item.angle, nullptr, SDL_FLIP_NONE);
                }
                if (item.caret) {
                    // A text cursor as tall as the type: before the text (an empty field's hint)
                    // or after it.
                    int h = item.px * 6 / 5, w = std::max(2, item.px / 12);
                    int cx = item.caret == 1 ? x - w - 2 : x + t.w + 1;
                    SDL_Rect bar{cx, item.dst.y + (item.dst.h - h) / 2, w, h};
                    SDL_SetRenderDrawColor(renderer_, item.caretColor.r, item.caretColor.g, item.caretColor.b,
                                           item.caretColor.a);
                    SDL_RenderFillRect(renderer_, &bar);
                }
                break;
            }
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

bool UiRenderer::Draw(Engine& engine, bool force) {
    builder_.Build(engine, drawList_);
    ToPixels(engine, drawList_, items_);
    if (!force && drawnOnce_ && items_ == last_) return false;
    PrepareNew(items_);
    Render(items_);
    std::swap(items_, last_);
    drawnOnce_ = true;
    return true;
}
