// Linked into the monitors of sanitizer builds only. The window keeps caches of the system's
// libraries for the life of the process (fontconfig's patterns, libdbus's connection buffers):
// not ours to free, and the leak checker cannot see past those libraries' frames to tell who
// asked for them. Everything of our own is still checked.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
