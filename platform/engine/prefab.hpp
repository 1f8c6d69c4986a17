#pragma once
// An object template: a named builder that fills a fresh object (components, children). The engine
// instantiates it under a parent and only then runs the creation steps of the whole new tree.
#include <functional>
#include <string>

class GameObject;

struct Prefab {
    std::string name;
    std::function<void(GameObject&)> build;

    explicit operator bool() const { return static_cast<bool>(build); }
};
