#pragma once
#include "app/state_dump.hpp"

namespace App {
/// The board and score fields of the dump, from the scene's board if it has one.
void Match3StateFields(Engine& engine, nlohmann::ordered_json& doc);
}  // namespace App
