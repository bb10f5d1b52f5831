// The open slots as the repository hands them out, empty, for the test builds: linked with -Wl,--wrap
// for Display8 and Display10 ... Display21 (their mangled names, _Z8Display8v ...), the catalogue hands
// out these instead of whatever a learner wrote in src/scenes/display.cpp, so that a test of an open
// slot passes with any scene in it. Weak: a test build's own scene for a slot takes its place.

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

__attribute__((weak)) void __wrap__Z8Display8v() {}
__attribute__((weak)) void __wrap__Z9Display10v() {}
__attribute__((weak)) void __wrap__Z9Display11v() {}
__attribute__((weak)) void __wrap__Z9Display12v() {}
__attribute__((weak)) void __wrap__Z9Display13v() {}
__attribute__((weak)) void __wrap__Z9Display14v() {}
__attribute__((weak)) void __wrap__Z9Display15v() {}
__attribute__((weak)) void __wrap__Z9Display16v() {}
__attribute__((weak)) void __wrap__Z9Display17v() {}
__attribute__((weak)) void __wrap__Z9Display18v() {}
__attribute__((weak)) void __wrap__Z9Display19v() {}
__attribute__((weak)) void __wrap__Z9Display20v() {}
__attribute__((weak)) void __wrap__Z9Display21v() {}

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
