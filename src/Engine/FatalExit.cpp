#include "Engine/FatalExit.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

std::function<void()>& Shutdown() {
    static std::function<void()> shutdown;
    return shutdown;
}

}  // namespace

void SetFatalExitShutdown(std::function<void()> shutdown) {
    Shutdown() = std::move(shutdown);
}

void ExitOnFatalError(int status) {
    // Taken out first: a shutdown that itself fails fatally must not run again.
    const std::function<void()> shutdown = std::exchange(Shutdown(), {});
    std::fflush(stdout);
    if (shutdown) shutdown();
    std::exit(status);
}
