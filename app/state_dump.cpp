/*
 * Turns the running engine into one JSON document and writes it to a file. DescribeState gathers
 * the scene name, the game's own fields, the preferences and the object list, which
 * DescribeObjects builds by walking down from each root. ordered_json keeps the keys in the order
 * they are added.
 */
#include "app/state_dump.hpp"

#include <fstream>

#include "platform/engine/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/widgets.hpp"

namespace App {

namespace {
void DescribeObject(const GameObject& o, const std::string& parentPath, nlohmann::ordered_json& out) {
    // Returning here drops the whole subtree, as the children are visited further down.
    if (o.pendingDestroy()) return;
    std::string path = parentPath.empty() ? o.name : parentPath + "/" + o.name;
    nlohmann::ordered_json entry;
    entry["path"] = path;
    entry["active"] = o.activeInHierarchy();
    // An object with both components reports the input field's text.
    if (const auto* field = o.GetComponent<InputField>())
        entry["text"] = field->text();
    else if (const auto* label = o.GetComponent<Text>())
        entry["text"] = label->text;
    entry["position"] = {o.rect.anchoredPosition.x, o.rect.anchoredPosition.y};
    out.push_back(std::move(entry));
    for (const GameObject* child : o.children()) DescribeObject(*child, path, out);
}
}  // namespace

std::string ObjectPath(const GameObject& object) {
    std::string path = object.name;
    // Climbs from the object to its root, so each name goes in front.
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

nlohmann::ordered_json DescribeObjects(Engine& engine) {
    nlohmann::ordered_json ui = nlohmann::ordered_json::array();
    for (const GameObject* root : engine.roots()) DescribeObject(*root, "", ui);
    return ui;
}

nlohmann::ordered_json DescribeState(Engine& engine, const StateFields& gameFields) {
    nlohmann::ordered_json doc;
    doc["scene"] = engine.sceneName();
    // An empty function would throw if called. Game fields named "prefs" or "ui" are overwritten
    // below.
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
    doc["ui"] = DescribeObjects(engine);
    return doc;
}

bool WriteStateDump(Engine& engine, const StateFields& gameFields, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << DescribeState(engine, gameFields).dump(2) << '\n';
    // A failed open also ends here, without the state being described.
    if (!out) {
        error = "cannot write the state dump " + path;
        return false;
    }
    return true;
}

}  // namespace App
