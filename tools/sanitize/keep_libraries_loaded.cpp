// Sanitizer builds only: libraries stay loaded until the process ends, so that LeakSanitizer can
// still name the library behind each leak it reports at exit (the GL driver unloads itself otherwise,
// and its leaks could then be neither named nor suppressed).
extern "C" int dlclose(void* /*handle*/) { return 0; }  // NOLINT(readability-identifier-naming): libc's name.
