#pragma once
// The parallel per-entity loop of the simulation: tbb::parallel_for over index ranges of a view's
// leading dense array, each index tested against the view.
//
//     auto agents = reg.view<component::position, component::physics>();
//     ecs::parallel_each(agents, [&](ecs::entity e, component::position& p, component::physics& body) {
//         ... // write only e's components; read of others only the fields nobody writes in this loop
//     });
//
// The body may also take the components only. Nothing may be added to or removed from the registry
// while the loop runs. The walk order is unspecified.
#include <cstddef>
#include <tuple>
#include <type_traits>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "ECS/View.h"

namespace ecs {

template <class View, class Func>
void parallel_each(const View& view, const Func& func)
{
    const auto candidates = view.leading();
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, candidates.size()),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          for (std::size_t i = range.begin(); i != range.end(); ++i) {
                              const entity e = candidates[i];
                              if (!view.contains(e)) continue;
                              std::apply([&](auto&... c) {
                                  if constexpr (std::is_invocable_v<const Func&, entity, decltype(c)...>) {
                                      func(e, c...);
                                  } else {
                                      func(c...);
                                  }
                              }, view.get(e));
                          }
                      });
}

} // namespace ecs
