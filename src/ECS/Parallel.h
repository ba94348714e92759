#pragma once
// The parallel per-entity loop of the simulation: index ranges of a view's leading dense array, each
// index tested against the view, spread over the task scheduler. The loops of a tick walk the same
// agents one after another, so each hands a worker the part it had last (parallel::ParallelForAffine,
// Engine/Parallel.h).
//
//     auto agents = reg.view<component::position, component::physics>();
//     ecs::parallel_each(agents, [&](ecs::entity e, component::position& p, component::physics& body) {
//         ... // write only e's components; read of others only the fields nobody writes in this loop
//     });
//
// The body may also take the components only. Nothing may be added to or removed from the registry
// while the loop runs. The walk order is unspecified.
#include <cstddef>
#include <type_traits>

#include "ECS/View.h"
#include "Engine/Parallel.h"

namespace ecs {

template <class View, class Func>
void parallel_each(const View& view, const Func& func)
{
    const auto candidates = view.leading();
    parallel::ParallelForAffine(candidates.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i != end; ++i) {
            const entity e = candidates[i];
            view.visit_at(e, i, [&](auto&... c) {
                if constexpr (std::is_invocable_v<const Func&, entity, decltype(c)...>) {
                    func(e, c...);
                } else {
                    func(c...);
                }
            });
        }
    });
}

} // namespace ecs
