// Leaks the sanitizer builds' leak checker must not blame on the game: SDL's video start-up opens a
// D-Bus connection whose buffers live until the process ends. Read by LeakSanitizer at start-up;
// unused in other builds.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
