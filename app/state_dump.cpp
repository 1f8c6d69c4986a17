#include "app/state_dump.hpp"

#include <fstream>

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"

namespace App {

nlohmann::ordered_json DescribeState(Engine& engine, const StateFields& gameFields) {
    nlohmann::ordered_json doc;
    doc["scene"] = engine.sceneName();
    if (gameFields) gameFields(engine, doc);
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    for (const auto& [key, v] : engine.prefs().values()) {
        if (const int* i = std::get_if<int>(&v))
            prefs[key] = *i;
        else if (const float* f = std::get_if<float>(&v))
            prefs[key] = *f;
        else
            prefs[key] = std::get<std::string>(v);
    }
    doc["prefs"] = prefs;
    return doc;
}

bool WriteStateDump(Engine& engine, const StateFields& gameFields, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << DescribeState(engine, gameFields).dump(2) << '\n';
    if (!out) {
        error = "cannot write the state dump " + path;
        return false;
    }
    return true;
}

}  // namespace App
