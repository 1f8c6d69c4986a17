/*
 * Hands out one id per colour string, shared by all jewels, and reports a jewel's colour change to
 * the grid on its parent.
 */
#include "match3/jewel_property.hpp"

#include <unordered_map>

#include "match3/main_grid.hpp"
#include "platform/engine/game_object.hpp"

namespace {
std::unordered_map<std::string, std::uint16_t>& Table() {
    static std::unordered_map<std::string, std::uint16_t> table;
    return table;
}
}  // namespace

std::uint16_t JewelProperty::InternColor(const std::string& color) {
    auto& t = Table();
    auto it = t.find(color);
    if (it != t.end()) return it->second;
    // The first string gets 1, which leaves 0 for an empty cell.
    auto id = static_cast<std::uint16_t>(t.size() + 1);
    t.emplace(color, id);
    return id;
}

std::uint16_t JewelProperty::FindColor(const std::string& color) {
    auto& t = Table();
    auto it = t.find(color);
    return it == t.end() ? kUnknownColor : it->second;
}

void JewelProperty::SetColor(const std::string& color) {
    color_ = color;
    // Set before the grid is told, because the grid copies colorId() into its cache.
    colorId_ = InternColor(color);
    if (GameObject* parent = gameObject().parent())
        if (auto* grid = parent->GetComponent<Match3::MainGrid>()) grid->OnJewelColorChanged(*this);
}
