/*
 * Maintains the parent and child links of scene objects, their shown state and their place on the
 * canvas. A change of flag or parent compares activeInHierarchy before and after, and only a real
 * difference reaches the engine's ActivateSubtree or DeactivateSubtree. World positions are not
 * stored but worked out through the parents on each call, so moving a parent moves its children.
 */
#include "platform/engine/game_object.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"

GameObject::GameObject(Engine& engine, ObjectRef ref, std::string n)
    : name(std::move(n)), engine_(&engine), ref_(ref) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    bool was = activeInHierarchy();
    active_ = active;
    engine_->Touch();
    // Setting the flag under a hidden parent changes only active_: both answers are false, and no
    // component step runs until the parent is shown.
    bool now = activeInHierarchy();
    if (was == now) return;
    // Hiding ends the show steps at once, also while a scene is built, so that "OnEnable ran"
    // always means "shown" (the frame relies on it); showing waits for the build to finish.
    if (!now)
        engine_->DeactivateSubtree(*this);
    else if (engine_->constructing_ == 0)
        engine_->ActivateSubtree(*this);
}

void GameObject::SetParent(GameObject* newParent) {
    // Refuses a parent that is the object itself or lies below it, as the tree would become a loop
    // and the upward walks would never end.
    if (newParent == this || (newParent && newParent->IsDescendantOf(this))) return;
    bool was = activeInHierarchy();
    auto& from = parent_ ? parent_->children_ : engine_->roots_;
    std::erase(from, this);
    parent_ = newParent;
    (parent_ ? parent_->children_ : engine_->roots_).push_back(this);
    // Scene loading looks at this mark on roots only; under a parent, the fate of that parent's
    // root decides.
    if (parent_) persistent_ = false;
    engine_->Touch();
    bool now = activeInHierarchy();
    if (was == now) return;
    // Hiding ends the show steps at once, also while a scene is built, so that "OnEnable ran"
    // always means "shown" (the frame relies on it); showing waits for the build to finish.
    if (!now)
        engine_->DeactivateSubtree(*this);
    else if (engine_->constructing_ == 0)
        engine_->ActivateSubtree(*this);
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
    if (!keepWorldPosition) {
        SetParent(newParent);
        return;
    }
    Vec2 world = WorldPosition();
    SetParent(newParent);
    SetWorldPosition(world);
}

int GameObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void GameObject::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : engine_->roots_;
    std::erase(list, this);
    list.push_back(this);
    // Sibling order decides the order of ActiveComponents, so the cached list must be rebuilt.
    engine_->Touch();
}

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (GameObject* c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

GameObject* GameObject::FindDescendant(std::string_view childName) const {
    for (GameObject* c : children_) {
        if (c->name == childName) return c;
        if (GameObject* d = c->FindDescendant(childName)) return d;
    }
    return nullptr;
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    // Set first, because OnComponentAttached may run Awake right away.
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_->OnComponentAttached(*this, ref);
}

Vec2 GameObject::WorldScale() const {
    Vec2 s = rect.scale;
    for (const GameObject* o = parent_; o; o = o->parent_) s = s * o->rect.scale;
    return s;
}

Vec2 GameObject::ParentOrigin() const {
    if (!parent_) return engine_->canvasSize() * rect.anchor;  // the canvas: pivot at its bottom left
    return ChildOrigin(parent_->WorldPosition(), parent_->WorldScale(), parent_->rect, rect.anchor);
}

Vec2 GameObject::WorldPosition() const {
    Vec2 parentScale = parent_ ? parent_->WorldScale() : Vec2{1.0f, 1.0f};
    // For a root on a 540 x 960 canvas, anchor (0.5, 0.5) gives the origin (270, 480), and
    // anchoredPosition (10, 0) then gives (280, 480).
    return ParentOrigin() + rect.anchoredPosition * parentScale;
}

void GameObject::SetWorldPosition(Vec2 world) {
    Vec2 parentScale = parent_ ? parent_->WorldScale() : Vec2{1.0f, 1.0f};
    rect.anchoredPosition = (world - ParentOrigin()) / parentScale;
}

void GameObject::WorldRect(Vec2& bottomLeft, Vec2& size) const {
    Vec2 scale = WorldScale();
    size = rect.size * scale;
    // With scale 2, size (100, 40) becomes (200, 80), and pivot (0.5, 0.5) at (300, 200) puts the
    // corner at (200, 160).
    bottomLeft = WorldPosition() - rect.pivot * size;
}
