#pragma once
// A checkable handle to a scene object: slot index plus generation. Safe to keep across frames and
// across a co_await; Get() answers nullptr once the object is destroyed.
#include <cstdint>

class GameObject;

struct ObjectRef {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object

    GameObject* Get() const;  // nullptr when empty or destroyed; main thread only
    bool Alive() const { return Get() != nullptr; }
    /// Names no object at all (never set, or reset); a destroyed object's handle is not empty.
    bool Empty() const { return generation == 0; }
    explicit operator bool() const { return Alive(); }
    bool operator==(const ObjectRef&) const = default;
};

/// A checkable handle to a component of type T on a scene object.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* component);  // NOLINT: implicit so that scene wiring reads naturally
    T* Get() const;
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectRef object() const { return object_; }

private:
    ObjectRef object_;
    T* component_ = nullptr;
};
