/*
 * Defines four SDL teardown functions in the test executable. Each finds SDL's own definition once
 * through dlsym, notes the call in a global list while a journal is open, and forwards it. The
 * journal object only creates and frees that list. SDL_Quit may be held back, in which case the
 * journal's destructor makes the call.
 */
#include "support/SdlCallJournal.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Non-null exactly while a journal exists; Note records only then.
std::vector<SdlCall>* g_calls = nullptr;
bool g_quit_held = false;

bool Noted(const char* function) {
    for (const SdlCall& call : *g_calls)
        if (call.function == function) return true;
    return false;
}

void Note(const char* function, std::uintptr_t object) {
    if (g_calls != nullptr) g_calls->push_back({function, object});
}

// SDL's own definition of a function this file defines too.
template <class Function>
Function Real(const char* name) {
    // RTLD_NEXT finds the next definition after this executable in lookup order.
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        std::fprintf(stderr, "SdlCallJournal: no %s after the test executable: %s\n", name, dlerror());
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

void PrintCalls() {
    std::string names;
    if (g_calls != nullptr)
        for (const SdlCall& call : *g_calls) names += " " + call.function;
    std::fprintf(stderr, "SDL calls:%s\n", names.c_str());
    std::fflush(stderr);
}

}  // namespace

// The definitions that stand in for SDL's (declared extern "C" by SDL.h).
void SDL_CloseAudioDevice(SDL_AudioDeviceID device) {
    // Looked up once, on the first call.
    static const auto real = Real<void (*)(SDL_AudioDeviceID)>("SDL_CloseAudioDevice");
    Note("SDL_CloseAudioDevice", device);
    real(device);
}

void SDL_GL_DeleteContext(SDL_GLContext context) {
    static const auto real = Real<void (*)(SDL_GLContext)>("SDL_GL_DeleteContext");
    Note("SDL_GL_DeleteContext", reinterpret_cast<std::uintptr_t>(context));
    real(context);
}

void SDL_DestroyWindow(SDL_Window* window) {
    static const auto real = Real<void (*)(SDL_Window*)>("SDL_DestroyWindow");
    Note("SDL_DestroyWindow", reinterpret_cast<std::uintptr_t>(window));
    real(window);
}

void SDL_Quit(void) {
    static const auto real = Real<void (*)()>("SDL_Quit");
    Note("SDL_Quit", 0);
    // With a journal open, the call is passed on only once both a context deletion and a window
    // destruction have been noted.
    if (g_calls != nullptr && !(Noted("SDL_GL_DeleteContext") && Noted("SDL_DestroyWindow"))) {
        g_quit_held = true;
        return;
    }
    real();
}

std::ostream& operator<<(std::ostream& out, const SdlCall& call) {
    return out << call.function << "(0x" << std::hex << call.object << std::dec << ")";
}

SdlCallJournal::SdlCallJournal() {
    if (g_calls != nullptr) {
        std::fprintf(stderr, "SdlCallJournal: one journal at a time\n");
        std::abort();
    }
    g_calls = new std::vector<SdlCall>();
}

SdlCallJournal::~SdlCallJournal() {
    // The list is freed first, so the replayed SDL_Quit below is neither noted nor held again.
    delete g_calls;
    g_calls = nullptr;
    if (g_quit_held) {
        g_quit_held = false;
        SDL_Quit();
    }
}

std::vector<SdlCall> SdlCallJournal::Calls() const {
    return *g_calls;
}

void SdlCallJournal::PrintAtExit() {
    // PrintCalls reads g_calls at exit; if no journal is open by then, it prints just "SDL
    // calls:".
    std::atexit(PrintCalls);
}
