#include <cstdio>
#include <string>

#include "BuildInfo.h"
#include "Engine/Engine.h"
#include "Engine/Log.h"

int main(int, char**) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Log("ENGINE INFO: Commit: %s\n", QM_COMMIT_ID);
    std::string title = "Quillmarch";
    {
        Engine engine(std::move(title), 1900, 1000);
        engine.Run();
    }
    return 0;
}
