// TOVREL_ADDRESS_SANITIZER is defined in a build with AddressSanitizer, whichever compiler made it:
// GCC says so with __SANITIZE_ADDRESS__, Clang through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TOVREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVREL_ADDRESS_SANITIZER 1
#endif
#endif
