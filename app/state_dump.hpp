#pragma once
// The --dump-state file: one JSON object with the scene, the game's state, every stored
// preference with its value, typed as stored, and `ui`: every object of the scene in tree order
// ({"path": "Canvas/...", "active": shown in the hierarchy, "text": what its label or input field
// holds (only where it has one), "position": [x, y] its anchored position in canvas units}).
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

class Engine;
class GameObject;

namespace App {
/// Adds the game's fields (board, scores, ...) to the dump; set by the game code.
using StateFields = std::function<void(Engine&, nlohmann::ordered_json&)>;
/// "Canvas/Board/Cell_0_0": the names from the scene root down to the object.
std::string ObjectPath(const GameObject& object);
/// The `ui` list of the dump.
nlohmann::ordered_json DescribeObjects(Engine& engine);
nlohmann::ordered_json DescribeState(Engine& engine, const StateFields& gameFields);
/// Writes the state to `path`; false (and a message in `error`) when it cannot be written.
bool WriteStateDump(Engine& engine, const StateFields& gameFields, const std::string& path, std::string& error);
}  // namespace App
