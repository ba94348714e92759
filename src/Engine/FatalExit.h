#pragma once
// Ending the program on an error it cannot play on from (a shader file that cannot be opened), from
// wherever the error is found. SDL's sound thread renders through the sound library until its device is
// closed: an exit that tears the library down under it aborts the process inside the library instead of
// ending it with the status given. So what runs beside the main thread is stopped first, by the shutdown
// the engine registers while it runs.
#include <functional>

// The shutdown to run before a fatal exit: the engine's, registered once its sound and window run and
// cleared when it shuts them down itself. An empty function clears it. Main thread only.
void SetFatalExitShutdown(std::function<void()> shutdown);

// Runs the registered shutdown, if any, then ends the process with `status`.
[[noreturn]] void ExitOnFatalError(int status);
