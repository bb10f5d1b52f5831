# Warning and sanitizer flags for every target, spelled for the compiler in use: MSVC's command line
# (cl, clang-cl) or the GCC one (GCC, Clang, Apple Clang).

if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC" OR MSVC)
  add_compile_options(/W4 /permissive-)
  if(TOVREL_WERROR)
    add_compile_options(/WX)
  endif()
  if(TOVREL_SANITIZE)
    message(FATAL_ERROR "TOVREL_SANITIZE needs AddressSanitizer and UndefinedBehaviorSanitizer, which "
                        "this compiler (${CMAKE_CXX_COMPILER_ID}) does not offer together; build with GCC or Clang")
  endif()
else()
  add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion)
  if(TOVREL_WERROR)
    add_compile_options(-Werror)
  endif()
  if(TOVREL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  endif()
endif()
