#pragma once
// The --dump-state file: one JSON object with the scene, the game's state and every stored
// preference with its value, typed as stored.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

class Engine;

namespace App {
/// Adds the game's fields (board, scores, ...) to the dump; set by the game code.
using StateFields = std::function<void(Engine&, nlohmann::ordered_json&)>;
nlohmann::ordered_json DescribeState(Engine& engine, const StateFields& gameFields);
/// Writes the state to `path`; false (and a message in `error`) when it cannot be written.
bool WriteStateDump(Engine& engine, const StateFields& gameFields, const std::string& path, std::string& error);
}  // namespace App
