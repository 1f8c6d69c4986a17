#pragma once
// The first component of each of the types Ts on an object, remembered per object slot. Passes
// that rebuild a flat copy of the tree whenever it changes (the draw list, the hit test) meet
// mostly the same objects again; looking their components up anew is a dynamic_cast per
// component and type. Components are only ever added, so an object of the same generation with
// as many components as before has the same ones. Main thread only.
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/engine/game_object.hpp"

template <class... Ts>
class ComponentLookup {
public:
    /// The components of `o`, in the order of Ts (nullptr where it has none of a type). Valid
    /// until a component is added to o or o is destroyed.
    const std::tuple<Ts*...>& Of(const GameObject& o) {
        const ObjectRef ref = o.ref();
        if (ref.index >= slots_.size()) slots_.resize(ref.index + 1);
        Slot& s = slots_[ref.index];
        const std::size_t count = o.components().size();
        if (s.generation != ref.generation || s.componentCount != count)
            s = {ref.generation, count, std::tuple<Ts*...>{o.GetComponent<Ts>()...}};
        return s.components;
    }

private:
    struct Slot {
        std::uint32_t generation = 0;
        std::size_t componentCount = 0;
        std::tuple<Ts*...> components{};
    };
    std::vector<Slot> slots_;  // by the object's slot index
};
