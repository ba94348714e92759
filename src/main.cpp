#include <cstdio>
#include <string>

#include "BuildInfo.h"
#include "Engine/Engine.h"
#include "Engine/Log.h"

int main(int, char**) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Log("ENGINE INFO: Commit: %s\n", QM_COMMIT_ID);
    std::string title = "Quillmarch";
    bool ran = false;
    {
        Engine engine(std::move(title), 1900, 1000);
        ran = engine.Run();
    }
    // Without its first activity (its module not found or broken) the game never ran: a failure, though
    // it shut down as ever.
    return ran ? 0 : 1;
}
