#pragma once
// The order in which the game tears down what SDL gave it. The test executable defines SDL's teardown
// functions itself (SDL_CloseAudioDevice, SDL_GL_DeleteContext, SDL_DestroyWindow, SDL_Quit): each notes
// the call while a journal is open and then hands it on to SDL's own function, so the game runs as it
// does without the journal. One exception keeps a wrong order from hanging the test instead of failing
// it: an SDL_Quit that comes before any context deletion and window destruction was noted is held until
// the journal closes (software OpenGL can wait for ever on a context whose display SDL closed).
// Main thread only, one journal at a time.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct SdlCall {
    std::string function;
    std::uintptr_t object;  // the device id, context or window the call was given; 0 for SDL_Quit
    bool operator==(const SdlCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SdlCall& call);

class SdlCallJournal {
public:
    SdlCallJournal();
    ~SdlCallJournal();
    SdlCallJournal(const SdlCallJournal&) = delete;
    SdlCallJournal& operator=(const SdlCallJournal&) = delete;

    std::vector<SdlCall> Calls() const;
    // For a process that is about to end by itself (a death test): when it exits, the functions called
    // are written to standard error on one line, "SDL calls: " and their names separated by blanks.
    void PrintAtExit();
};
