#include "platform/sdl/ui_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/widgets.hpp"

namespace {
constexpr std::size_t kTextCacheLimit = 512;

SDL_Color ToSdl(Color c, float alpha) {
    return SDL_Color{c.r, c.g, c.b, static_cast<std::uint8_t>(std::lround(c.a * std::clamp(alpha, 0.0f, 1.0f)))};
}
bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
int Bucket(int v) { return std::max(4, (v + 3) / 4 * 4); }
}  // namespace

bool UiRenderer::Item::operator==(const Item& o) const {
    return kind == o.kind && key == o.key && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w &&
           dst.h == o.dst.h && angle == o.angle && SameColor(color, o.color) && px == o.px && bold == o.bold &&
           align == o.align && clip.x == o.clip.x && clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h;
}

UiRenderer::UiRenderer(SDL_Renderer* renderer, RenderHooks hooks) : renderer_(renderer), hooks_(std::move(hooks)) {}

UiRenderer::~UiRenderer() {
    for (auto& [k, t] : sprites_) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : texts_) SDL_DestroyTexture(t.texture);
}

void UiRenderer::RebuildNodes(Engine& engine) {
    nodes_.clear();
    auto visit = [&](auto&& self, GameObject& o, int parent) -> void {
        int index = static_cast<int>(nodes_.size());
        nodes_.push_back({&o, o.GetComponent<Image>(), o.GetComponent<Text>(), o.GetComponent<Button>(),
                          o.GetComponent<CanvasGroup>(), o.GetComponent<ScrollView>() != nullptr, parent, 0});
        for (GameObject* child : o.children()) self(self, *child, index);
        nodes_[static_cast<std::size_t>(index)].end = static_cast<int>(nodes_.size());
    };
    for (GameObject* r : engine.roots()) visit(visit, *r, -1);
    worldPos_.resize(nodes_.size());
    worldScale_.resize(nodes_.size());
    worldAlpha_.resize(nodes_.size());
    worldClip_.resize(nodes_.size());
    nodesVersion_ = engine.structureVersion();
}

void UiRenderer::Collect(Engine& engine, std::vector<Item>& out) {
    if (nodesVersion_ != engine.structureVersion()) RebuildNodes(engine);
    const Vec2 canvas = engine.canvasSize();
    const int screenH = static_cast<int>(engine.screenSize().y);
    const float canvasScale = engine.canvasScale();
    for (std::size_t i = 0; i < nodes_.size();) {
        const Node& n = nodes_[i];
        GameObject& o = *n.object;
        if (!o.activeSelf() || o.pendingDestroy()) {
            i = static_cast<std::size_t>(n.end);  // the whole subtree is hidden
            continue;
        }
        // World position and scale from the parent's, computed once per object per frame.
        const RectTransform& r = o.rect;
        Vec2 origin = canvas * r.anchor, parentScale{1.0f, 1.0f};
        float alpha = 1.0f;
        SDL_Rect clip{0, 0, -1, -1};
        if (n.parent >= 0) {
            auto p = static_cast<std::size_t>(n.parent);
            parentScale = worldScale_[p];
            alpha = worldAlpha_[p];
            clip = worldClip_[p];
            origin = ChildOrigin(worldPos_[p], parentScale, nodes_[p].object->rect, r.anchor);
        }
        Vec2 world = origin + r.anchoredPosition * parentScale;
        Vec2 scale = parentScale * r.scale;
        worldPos_[i] = world;
        worldScale_[i] = scale;
        if (n.group) alpha *= std::clamp(n.group->alpha, 0.0f, 1.0f);
        worldAlpha_[i] = alpha;
        Vec2 size = r.size * scale;
        Vec2 bl = world - r.pivot * size;
        Vec2 p0 = engine.CanvasToScreen(bl), p1 = engine.CanvasToScreen(bl + size);
        SDL_Rect dst{static_cast<int>(std::lround(p0.x)), screenH - static_cast<int>(std::lround(p1.y)),
                     static_cast<int>(std::lround(p1.x - p0.x)), static_cast<int>(std::lround(p1.y - p0.y))};
        if (n.clips) {
            SDL_Rect inner = dst;
            if (clip.w >= 0 && !SDL_IntersectRect(&clip, &dst, &inner)) inner = SDL_Rect{dst.x, dst.y, 0, 0};
            clip = inner;
        }
        worldClip_[i] = clip;
        ++i;
        if (!n.image && !n.text) continue;
        double angle = -r.rotation;
        if (const Image* img = n.image) {
            Color tint = img->color;
            if (n.button && !n.button->interactable)
                tint = Color{static_cast<std::uint8_t>(tint.r * 0.6), static_cast<std::uint8_t>(tint.g * 0.6),
                             static_cast<std::uint8_t>(tint.b * 0.6), tint.a};
            SDL_Color c = ToSdl(tint, alpha);
            if (c.a != 0 && dst.w > 0 && dst.h > 0)
                out.push_back({img->sprite.empty() ? Item::Fill : Item::Sprite, img->sprite, dst, angle, c, 0, false, 1,
                               worldClip_[i - 1]});
        }
        if (const Text* t = n.text) {
            SDL_Color c = ToSdl(t->color, alpha);
            if (t->text.empty() || c.a == 0) continue;
            Item item{Item::Label, t->legacyBengali ? LegacyText(t->text) : t->text, dst, angle, c};
            item.px = std::max(6, static_cast<int>(std::lround(t->fontSize * scale.y * canvasScale)));
            item.bold = t->bold;
            item.align = t->align == TextAlign::Left ? 0 : t->align == TextAlign::Right ? 2 : 1;
            item.clip = worldClip_[i - 1];
            out.push_back(std::move(item));
        }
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

UiRenderer::Texture UiRenderer::SpriteTexture(const std::string& name, int w, int h) {
    // Large pictures are smooth shapes: drawing them at half size and scaling up looks the same
    // and takes a quarter of the start-up time.
    if (w * h > 120000) {
        w /= 2;
        h /= 2;
    }
    w = Bucket(w);
    h = Bucket(h);
    std::string key = name + "@" + std::to_string(w) + "x" + std::to_string(h);
    auto it = sprites_.find(key);
    if (it != sprites_.end()) return it->second;
    std::vector<std::uint32_t> pixels;
    Texture t;
    if (hooks_.sprite && hooks_.sprite(name, w, h, pixels)) {
        t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (t.texture) {
            SDL_UpdateTexture(t.texture, nullptr, pixels.data(), w * 4);
            SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            t.w = w;
            t.h = h;
        }
    }
    sprites_[key] = t;  // an unknown sprite is remembered as none and drawn as a plain rectangle
    return t;
}

UiRenderer::Texture UiRenderer::TextTexture(const Item& item) {
    std::string key = item.key + '\x1f' + std::to_string(item.px) + (item.bold ? "b" : "r") +
                      std::to_string(item.color.r) + "," + std::to_string(item.color.g) + "," +
                      std::to_string(item.color.b) + "," + std::to_string(item.dst.w) + "," +
                      std::to_string(item.dst.h);
    auto it = texts_.find(key);
    if (it != texts_.end()) return it->second;
    if (texts_.size() > kTextCacheLimit) {
        for (auto& [k, t] : texts_) SDL_DestroyTexture(t.texture);
        texts_.clear();
    }
    SDL_Color opaque{item.color.r, item.color.g, item.color.b, 255};
    int px = item.px;
    SDL_Surface* s = nullptr;
    int width = text_.Measure(item.key, px, item.bold);
    if (width > item.dst.w && item.dst.h >= px * 2.4) {
        // A paragraph: wrap it, smaller until it fits the label's height.
        for (int tries = 0; tries < 8; ++tries) {
            s = text_.RenderWrapped(item.key, px, item.bold, opaque, item.dst.w);
            if (!s || s->h <= item.dst.h || px <= 8) break;
            SDL_FreeSurface(s);
            s = nullptr;
            px = std::max(8, px * 9 / 10);
        }
    } else {
        if (width > item.dst.w && width > 0) px = std::max(6, px * item.dst.w / width);  // shrink to fit
        s = text_.RenderLine(item.key, px, item.bold, opaque);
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

void UiRenderer::Render(const std::vector<Item>& items) {
    SDL_SetRenderDrawColor(renderer_, 12, 8, 20, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_Rect clip{0, 0, -1, -1};
    for (const Item& item : items) {
        if (item.clip.w >= 0 && !SDL_HasIntersection(&item.clip, &item.dst)) continue;  // scrolled out of view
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
                Texture t = SpriteTexture(item.key, item.dst.w, item.dst.h);
                if (!t.texture) {
                    SDL_SetRenderDrawColor(renderer_, item.color.r, item.color.g, item.color.b, item.color.a);
                    SDL_RenderFillRect(renderer_, &item.dst);
                    break;
                }
                SDL_SetTextureColorMod(t.texture, item.color.r, item.color.g, item.color.b);
                SDL_SetTextureAlphaMod(t.texture, item.color.a);
                SDL_RenderCopyEx(renderer_, t.texture, nullptr, &item.dst, item.angle, nullptr, SDL_FLIP_NONE);
                break;
            }
            case Item::Label: {
                Texture t = TextTexture(item);
                if (!t.texture) break;
                SDL_SetTextureAlphaMod(t.texture, item.color.a);
                int x = item.align == 0 ? item.dst.x : item.align == 2 ? item.dst.x + item.dst.w - t.w
                                                                       : item.dst.x + (item.dst.w - t.w) / 2;
                SDL_Rect dst{x, item.dst.y + (item.dst.h - t.h) / 2, t.w, t.h};
                SDL_RenderCopyEx(renderer_, t.texture, nullptr, &dst, item.angle, nullptr, SDL_FLIP_NONE);
                break;
            }
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

bool UiRenderer::Draw(Engine& engine, bool force) {
    items_.clear();
    Collect(engine, items_);
    if (!force && drawnOnce_ && items_ == last_) return false;
    Render(items_);
    std::swap(items_, last_);
    drawnOnce_ = true;
    return true;
}
