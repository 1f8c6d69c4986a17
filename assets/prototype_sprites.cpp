#include "assets/prototype_sprites.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Assets {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

std::uint32_t Argb(float r, float g, float b, float a) {
    auto q = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return q(a) << 24 | q(r) << 16 | q(g) << 8 | q(b);
}

// A grey-to-white sphere, lit from the top left, for tinting.
void Ball(int w, int h, std::vector<std::uint32_t>& out) {
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            float x = (px + 0.5f) / w * 2.0f - 1.0f, y = 1.0f - (py + 0.5f) / h * 2.0f;
            float d = std::sqrt(x * x + y * y);
            float edge = 2.0f / static_cast<float>(std::min(w, h));
            float cover = std::clamp((1.0f - d) / edge, 0.0f, 1.0f);
            if (cover <= 0.0f) continue;
            float hx = x + 0.35f, hy = y - 0.35f;
            float light = std::clamp(1.0f - std::sqrt(hx * hx + hy * hy) * 0.3f, 0.72f, 1.0f);
            if (hx * hx + hy * hy < 0.04f) light = 1.0f;
            if (d > 0.9f) light *= 0.8f;  // a darker rim
            out[static_cast<std::size_t>(py * w + px)] = Argb(light, light, light, cover);
        }
}

// Light and dark grain along the width, with a bevelled border; drawn grey for tinting.
void Wood(int w, int h, std::vector<std::uint32_t>& out) {
    float border = std::max(2.0f, std::min(w, h) * 0.03f);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            float u = static_cast<float>(px) / w, v = static_cast<float>(py) / h;
            float grain = 0.5f + 0.5f * std::sin(v * 38.0f + std::sin(u * 7.0f) * 2.2f + std::sin(u * 23.0f) * 0.4f);
            float c = 0.78f + 0.16f * grain;
            float inset = std::min({static_cast<float>(px), static_cast<float>(py), static_cast<float>(w - 1 - px),
                                    static_cast<float>(h - 1 - py)});
            if (inset < border) c *= 0.62f;
            out[static_cast<std::size_t>(py * w + px)] = Argb(c, c, c, 1.0f);
        }
}

// Sky, two ranges of hills and a ground strip. Every wave has a whole number of periods across the
// width, so the strip's right edge continues its left edge.
void Landscape(int w, int h, std::vector<std::uint32_t>& out) {
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            float u = (px + 0.5f) / w, v = 1.0f - (py + 0.5f) / h;  // v: 0 at the bottom
            float far = 0.36f + 0.05f * std::sin(2 * kPi * 2 * u) + 0.025f * std::sin(2 * kPi * 5 * u + 1.0f);
            float nearHill = 0.24f + 0.04f * std::sin(2 * kPi * 3 * u + 2.0f) + 0.015f * std::sin(2 * kPi * 9 * u);
            float r, g, b;
            if (v < 0.1f) {  // ground with stripes that also repeat across the width
                bool stripe = std::fmod(u * 12.0f + v * 4.0f, 1.0f) < 0.5f;
                r = stripe ? 0.86f : 0.80f, g = stripe ? 0.64f : 0.58f, b = 0.40f;
                if (v > 0.09f) r = 0.40f, g = 0.70f, b = 0.30f;
            } else if (v < nearHill) {
                r = 0.36f, g = 0.72f, b = 0.38f;
            } else if (v < far) {
                r = 0.55f, g = 0.80f, b = 0.58f;
            } else {
                float t = (v - far) / (1.0f - far);
                r = 1.0f - 0.25f * t, g = 0.82f - 0.1f * t, b = 0.90f;
                // a cloud band, periodic as well
                float cloud = std::sin(2 * kPi * 4 * u) * 0.5f + 0.5f;
                float cy = std::fabs(v - 0.78f - 0.04f * std::sin(2 * kPi * 2 * u));
                if (cy < 0.03f * cloud) r = g = b = 1.0f;
            }
            out[static_cast<std::size_t>(py * w + px)] = Argb(r, g, b, 1.0f);
        }
}
}  // namespace

bool DrawPrototypeSprite(const std::string& name, int w, int h, std::vector<std::uint32_t>& out) {
    if (w <= 0 || h <= 0) return false;
    if (name != "ball" && name != "wood" && name != "landscape") return false;
    out.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    if (name == "ball") Ball(w, h, out);
    if (name == "wood") Wood(w, h, out);
    if (name == "landscape") Landscape(w, h, out);
    return true;
}

}  // namespace Assets
