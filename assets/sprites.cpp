#include "assets/sprites.hpp"

#include "assets/prototype_sprites.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace Assets {

namespace {

struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

std::uint32_t Pack(Rgb c, float alpha) {
    auto q = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return q(alpha) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

// A shape as a signed distance in units of the sprite's half size: < 0 inside.
using Shape = std::function<float(float x, float y)>;

float RoundedBox(float x, float y, float hw, float hh, float r) {
    float qx = std::fabs(x) - hw + r, qy = std::fabs(y) - hh + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Polygon(float x, float y, int sides, float radius, float rotation) {
    float a = std::atan2(y, x) - rotation;
    float sector = 2.0f * std::numbers::pi_v<float> / static_cast<float>(sides);
    float local = std::fmod(a + 100.0f * sector, sector) - sector / 2.0f;
    float d = std::sqrt(x * x + y * y);
    return d * std::cos(local) - radius * std::cos(sector / 2.0f);
}

float Star(float x, float y, float outer, float inner) {
    // A five-pointed star as the distance to its outline, approximated by the radius at this angle.
    float a = std::atan2(y, x) + std::numbers::pi_v<float> / 2.0f;
    float sector = 2.0f * std::numbers::pi_v<float> / 5.0f;
    float t = std::fabs(std::fmod(a + 100.0f * sector, sector) / sector * 2.0f - 1.0f);  // 1 at a tip
    float edge = inner + (outer - inner) * t * t;
    return std::sqrt(x * x + y * y) - edge;
}

struct JewelLook {
    Rgb base;
    Shape shape;
};

const std::map<std::string, JewelLook>& Jewels() {
    const float pi = std::numbers::pi_v<float>;
    static const std::map<std::string, JewelLook> looks = {
        {"red", {{0.90f, 0.16f, 0.22f}, [](float x, float y) { return std::fabs(x) + std::fabs(y) - 0.92f; }}},
        {"orange", {{0.98f, 0.55f, 0.10f}, [pi](float x, float y) { return Polygon(x, y, 6, 0.88f, pi / 6); }}},
        {"yellow", {{0.98f, 0.85f, 0.15f}, [](float x, float y) { return Star(x, y, 0.98f, 0.45f); }}},
        {"green", {{0.20f, 0.75f, 0.30f}, [](float x, float y) { return RoundedBox(x, y, 0.74f, 0.74f, 0.18f); }}},
        {"blue", {{0.18f, 0.45f, 0.95f}, [](float x, float y) { return std::sqrt(x * x + y * y) - 0.86f; }}},
        {"purple", {{0.62f, 0.30f, 0.88f}, [pi](float x, float y) { return Polygon(x, y + 0.18f, 3, 0.98f, pi / 2); }}},
        {"white", {{0.93f, 0.93f, 0.97f}, [pi](float x, float y) { return Polygon(x, y, 8, 0.86f, pi / 8); }}},
        {"pink", {{0.98f, 0.45f, 0.72f},
                  [](float x, float y) {
                      // a plus sign with rounded arms
                      return std::min(RoundedBox(x, y, 0.88f, 0.34f, 0.14f), RoundedBox(x, y, 0.34f, 0.88f, 0.14f));
                  }}},
        {"teal", {{0.10f, 0.75f, 0.72f}, [pi](float x, float y) { return Polygon(x, y - 0.18f, 3, 0.98f, -pi / 2); }}},
    };
    return looks;
}

// Fills the sprite from a per-pixel colour function. Pixels whose centre lies within `edge` (in the
// shape's own units) of the outline are supersampled four times; the others are wholly in or out.
// `shape(x, y)` is a distance as Shape gives it, `color(x, y, inside)` the colour at a point inside;
// both are called for every pixel, so they are taken as they are, not as std::function.
// Only columns [x0, x1) are painted when asked (x1 < 0: to the right edge), into (x1 - x0) x h.
template <class ShapeFn, class ColorFn>
void Paint(int w, int h, std::vector<std::uint32_t>& out, const ShapeFn& shape, const ColorFn& color, float edge,
           int x0 = 0, int x1 = -1) {
    if (x1 < 0) x1 = w;
    const int cols = x1 - x0;
    out.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(h), 0);
    for (int py = 0; py < h; ++py)
        for (int px = x0; px < x1; ++px) {
            float cx = ((px + 0.5f) / w) * 2.0f - 1.0f, cy = 1.0f - ((py + 0.5f) / h) * 2.0f;
            float d = shape(cx, cy);
            if (d >= edge) continue;
            const std::size_t at = static_cast<std::size_t>(py * cols + px - x0);
            if (d <= -edge) {
                out[at] = Pack(color(cx, cy, -d), 1.0f);
                continue;
            }
            float cover = 0.0f, sx = cx, sy = cy, depth = 0.0f;
            for (int s = 0; s < 4; ++s) {
                float x = ((px + 0.25f + 0.5f * (s % 2)) / w) * 2.0f - 1.0f;
                float y = 1.0f - ((py + 0.25f + 0.5f * (s / 2)) / h) * 2.0f;
                float ds = shape(x, y);
                if (ds < 0.0f) {
                    cover += 0.25f;
                    sx = x;
                    sy = y;
                    depth = -ds;
                }
            }
            if (cover > 0.0f) out[at] = Pack(color(sx, sy, depth), cover);
        }
}

void JewelSprite(const JewelLook& look, int w, int h, std::vector<std::uint32_t>& out) {
    Rgb dark = Mix(look.base, {0, 0, 0}, 0.45f);
    Rgb light = Mix(look.base, {1, 1, 1}, 0.55f);
    float edge = 3.0f / static_cast<float>(std::min(w, h));
    Paint(w, h, out, look.shape, [&](float x, float y, float depth) {
        if (depth < 0.07f) return dark;  // outline
        // light from the top left, a bright facet highlight
        float shade = std::clamp(0.5f + 0.45f * (y - x) * 0.5f, 0.0f, 1.0f);
        Rgb c = Mix(Mix(look.base, dark, 0.35f), light, shade * 0.6f);
        float hx = x + 0.3f, hy = y - 0.35f;
        if (hx * hx + hy * hy * 2.0f < 0.05f) c = Mix(c, {1, 1, 1}, 0.75f);
        return c;
    }, edge);
}

// A rounded box, `border` near its edge, lighter towards the top by `gradient`. Away from its ends
// (PanelEnds) each row is one colour.
void PanelSprite(int w, int h, std::vector<std::uint32_t>& out, float radiusPx, float borderPx, Rgb border,
                 float gradient, int x0 = 0, int x1 = -1) {
    Paint(w, h, out,
          [&](float x, float y) { return RoundedBox(x * w / 2.0f, y * h / 2.0f, w / 2.0f, h / 2.0f, radiusPx); },
          [&](float x, float y, float depth) {
              (void)x;
              if (depth < borderPx) return border;
              float t = (y + 1.0f) / 2.0f;  // 0 at the bottom
              return Mix(Rgb{1.0f - gradient, 1.0f - gradient, 1.0f - gradient}, Rgb{1, 1, 1}, t);
          },
          1.5f + borderPx, x0, x1);
}

// Columns nearer an edge than this see the corners' curve, the side's border or its smoothing;
// between them the box's distance to its outline, and so its colour, depends on the row alone.
int PanelEnds(float radiusPx, float borderPx) {
    return static_cast<int>(std::ceil(std::max(radiusPx, 1.5f + borderPx))) + 2;
}

float PanelRadius(int w, int h) { return std::min(28.0f, std::min(w, h) * 0.2f); }
float BoardRadius(int w, int h) { return std::min(w, h) * 0.05f; }

// The panel and the board, whole or columns [x0, x1) of them; false for other names.
bool PanelOrBoard(const std::string& name, int w, int h, std::vector<std::uint32_t>& out, int x0 = 0, int x1 = -1) {
    if (name == "panel") PanelSprite(w, h, out, PanelRadius(w, h), 4.0f, {0.75f, 0.68f, 0.58f}, 0.05f, x0, x1);
    else if (name == "board") PanelSprite(w, h, out, BoardRadius(w, h), 0.0f, {1, 1, 1}, 0.0f, x0, x1);
    else return false;
    return true;
}

void Checkbox(int w, int h, std::vector<std::uint32_t>& out, bool selected) {
    PanelSprite(w, h, out, h * 0.25f, 3.0f, {0.72f, 0.62f, 0.50f}, 0.08f);
    // the box at the left, with a tick when selected
    float box = h * 0.5f, left = h * 0.3f, top = (h - box) / 2.0f;
    Rgb ink{0.43f, 0.27f, 0.0f};
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            float x = px - left, y = py - top;
            bool edge = x >= 0 && x < box && y >= 0 && y < box && (x < 3 || y < 3 || x >= box - 3 || y >= box - 3);
            bool tick = false;
            if (selected && x >= 0 && x < box && y >= 0 && y < box) {
                float u = x / box, v = y / box;
                tick = (u < 0.45f && std::fabs(v - (0.55f + (u - 0.2f))) < 0.09f && u > 0.15f) ||
                       (u >= 0.4f && u < 0.85f && std::fabs(v - (0.8f - (u - 0.4f) * 1.3f)) < 0.09f);
            }
            if (edge || tick) out[static_cast<std::size_t>(py * w + px)] = Pack(ink, 1.0f);
        }
}

}  // namespace

bool DrawSprite(const std::string& name, int w, int h, std::vector<std::uint32_t>& out) {
    if (w <= 0 || h <= 0) return false;
    if (name.rfind("jewel_", 0) == 0) {
        auto it = Jewels().find(name.substr(6));
        if (it == Jewels().end()) return false;
        JewelSprite(it->second, w, h, out);
        return true;
    }
    if (name == "cell") {
        PanelSprite(w, h, out, std::min(w, h) * 0.16f, 0.0f, {1, 1, 1}, 0.12f);
        return true;
    }
    if (PanelOrBoard(name, w, h, out)) return true;
    if (name == "button") {
        PanelSprite(w, h, out, h * 0.3f, 2.0f, {0.7f, 0.7f, 0.7f}, 0.25f);
        return true;
    }
    if (name == "field") {
        PanelSprite(w, h, out, h * 0.2f, 2.0f, {0.6f, 0.6f, 0.6f}, 0.0f);
        return true;
    }
    if (name == "checkbox" || name == "checkbox_selected") {
        Checkbox(w, h, out, name == "checkbox_selected");
        return true;
    }
    if (name == "switch_on" || name == "switch_off") {
        bool on = name == "switch_on";
        Rgb track = on ? Rgb{0.19f, 0.64f, 0.42f} : Rgb{0.6f, 0.6f, 0.62f};
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        Paint(w, h, out, [&](float x, float y) { return RoundedBox(x * aspect, y, aspect, 1.0f, 1.0f); },
              [&](float x, float y, float) {
                  float knobX = (on ? 1.0f : -1.0f) * (aspect - 1.0f);
                  float dx = x * aspect - knobX;
                  return dx * dx + y * y < 0.7f ? Rgb{1, 1, 1} : track;
              },
              3.0f / static_cast<float>(h));
        return true;
    }
    if (name == "spinner") {
        Paint(w, h, out, [](float x, float y) {
            float d = std::sqrt(x * x + y * y);
            return std::fabs(d - 0.75f) - 0.18f;
        },
              [](float x, float y, float) {
                  float a = (std::atan2(y, x) + std::numbers::pi_v<float>) / (2.0f * std::numbers::pi_v<float>);
                  return Mix(Rgb{0.35f, 0.35f, 0.4f}, Rgb{1, 1, 1}, a);
              },
              3.0f / static_cast<float>(std::min(w, h)));
        return true;
    }
    if (name == "burst") {
        Paint(w, h, out, [](float x, float y) { return Star(x, y, 1.0f, 0.35f); }, [](float x, float y, float) {
            float d = std::sqrt(x * x + y * y);
            return Mix(Rgb{1, 1, 0.85f}, Rgb{1.0f, 0.75f, 0.2f}, d);
        }, 3.0f / static_cast<float>(std::min(w, h)));
        return true;
    }
    if (name == "ring") {
        // A round frame, white (tinted by the image colour): the hint and the selected jewel.
        Paint(w, h, out, [](float x, float y) { return std::fabs(std::sqrt(x * x + y * y) - 0.86f) - 0.09f; },
              [](float, float, float) { return Rgb{1, 1, 1}; }, 3.0f / static_cast<float>(std::min(w, h)));
        return true;
    }
    if (name == "arrow") {
        // An arrow pointing right, white with a dark rim so that it reads on any jewel.
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        Paint(w, h, out, [aspect](float x, float y) {
            float u = x * aspect;  // in units of the half height
            float shaft = std::max(std::max(-aspect - u, u - (aspect - 1.1f)), std::fabs(y) - 0.34f);
            float head = std::max(std::max(aspect - 1.3f - u, u - aspect), std::fabs(y) - (aspect - u) * 0.77f);
            return std::min(shaft, head);
        },
              [](float, float, float depth) { return depth < 0.1f ? Rgb{0.25f, 0.16f, 0.05f} : Rgb{1, 1, 1}; },
              3.0f / static_cast<float>(std::min(w, h)));
        return true;
    }
    if (name == "person") {
        // The account icon: a head over rounded shoulders, white (tinted by the image colour).
        Paint(w, h, out, [](float x, float y) {
            float head = std::sqrt(x * x + (y - 0.42f) * (y - 0.42f)) - 0.36f;
            float body = std::max(std::sqrt(x * x * 0.55f + (y + 0.72f) * (y + 0.72f)) - 0.62f, -0.92f - y);
            return std::min(head, body);
        },
              [](float, float, float) { return Rgb{1, 1, 1}; }, 3.0f / static_cast<float>(std::min(w, h)));
        return true;
    }
    if (name == "bean") {
        // A choco bean: a tilted brown oval with a lighter crease down its middle.
        const float c = std::cos(0.6f), s = std::sin(0.6f);
        Paint(w, h, out, [c, s](float x, float y) {
            float u = x * c + y * s, v = -x * s + y * c;
            return std::sqrt(u * u / 0.85f + v * v / 0.38f) - 1.0f;
        },
              [c, s](float x, float y, float depth) {
                  float u = x * c + y * s, v = -x * s + y * c;
                  Rgb brown{0.45f, 0.26f, 0.12f}, light{0.78f, 0.55f, 0.32f};
                  if (depth < 0.06f) return Mix(brown, Rgb{0, 0, 0}, 0.4f);
                  if (std::fabs(v - 0.12f * std::sin(u * 3.0f)) < 0.06f && std::fabs(u) < 0.65f) return light;
                  return Mix(brown, light, std::clamp(0.3f + 0.4f * (y - x) * 0.5f, 0.0f, 1.0f));
              },
              3.0f / static_cast<float>(std::min(w, h)));
        return true;
    }
    if (name == "background") {
        out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int py = 0; py < h; ++py) {
            float t = static_cast<float>(py) / static_cast<float>(h);
            std::uint32_t c = Pack(Mix(Rgb{1, 1, 1}, Rgb{0.55f, 0.55f, 0.62f}, t), 1.0f);
            std::fill_n(out.begin() + py * w, w, c);
        }
        return true;
    }
    return DrawPrototypeSprite(name, w, h, out);
}

int RowEnds(const std::string& name, int w, int h) {
    if (name == "background") return 0;
    if (name == "panel") return PanelEnds(PanelRadius(w, h), 4.0f);
    if (name == "board") return PanelEnds(BoardRadius(w, h), 0.0f);
    return -1;
}

bool DrawSpriteColumns(const std::string& name, int w, int h, int x0, int x1, std::vector<std::uint32_t>& argb) {
    if (w <= 0 || h <= 0 || x0 < 0 || x1 > w || x0 >= x1) return false;
    if (RowEnds(name, w, h) == 0) return DrawSprite(name, x1 - x0, h, argb);  // the same in every column
    if (PanelOrBoard(name, w, h, argb, x0, x1)) return true;
    // Any other sprite: painted whole, the columns cut out.
    std::vector<std::uint32_t> whole;
    if (!DrawSprite(name, w, h, whole)) return false;
    const std::size_t cols = static_cast<std::size_t>(x1 - x0);
    argb.resize(cols * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(whole.begin() + static_cast<std::ptrdiff_t>(y) * w + x0, cols,
                    argb.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * cols));
    return true;
}

}  // namespace Assets
