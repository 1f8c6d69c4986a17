#pragma once
// A scene object: name, tag, shown/hidden flag, parent and ordered children, a rectangle and its
// components. Created and destroyed only through the Engine, which owns it; main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/engine/rect_transform.hpp"

class Engine;

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag;
    RectTransform rect;

    ObjectRef ref() const { return ref_; }
    Engine& engine() const { return *engine_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    /// Shows or hides the object; hiding ends the routines of its components and descendants'.
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    /// Moves the object under newParent (nullptr: a root of the scene), as its last child.
    void SetParent(GameObject* newParent);
    /// As SetParent; with keepWorldPosition the object stays where it is on the canvas (its
    /// anchored position is recomputed for the new parent; its own scale is kept as it is).
    void SetParent(GameObject* newParent, bool keepWorldPosition);
    int SiblingIndex() const;
    void SetAsLastSibling();
    /// The first direct child with this name, or nullptr.
    GameObject* FindChild(std::string_view childName) const;
    /// Depth-first search of all descendants (not this object) for the first with this name.
    GameObject* FindDescendant(std::string_view childName) const;
    bool IsDescendantOf(const GameObject* ancestor) const;

    /// Adds a component; on a shown object in a running scene its Awake and OnEnable run at once.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        Attach(std::move(owned));
        return c;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// This object first, then descendants depth-first; hidden ones included.
    template <class T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* child : children_)
            if (T* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Canvas position of the pivot, through the parents' positions and scales.
    Vec2 WorldPosition() const;
    void SetWorldPosition(Vec2 world);
    Vec2 WorldScale() const;
    /// Bottom-left corner and size of the rectangle in canvas units (rotation not applied).
    void WorldRect(Vec2& bottomLeft, Vec2& size) const;

    bool pendingDestroy() const { return pendingDestroy_; }

private:
    friend class Engine;
    GameObject(Engine& engine, ObjectRef ref, std::string name);
    void Attach(std::unique_ptr<Component> c);
    Vec2 ParentOrigin() const;  // canvas point that anchoredPosition is relative to, before scale

    Engine* engine_;
    ObjectRef ref_;
    bool active_ = true;
    bool pendingDestroy_ = false;
    bool persistent_ = false;  // survives scene loads (roots only)
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
Ref<T>::Ref(T* component) : component_(component) {
    if (component) object_ = component->objectRef();
}
template <class T>
T* Ref<T>::Get() const {
    return object_.Get() ? component_ : nullptr;
}
