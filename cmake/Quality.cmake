# Warnings, sanitizers and hardening, the same for every target of the tree.

set(TAMSEL_SANITIZE "" CACHE STRING
    "Sanitizers to build with: empty, 'address' (address and undefined) or 'thread'")
set_property(CACHE TAMSEL_SANITIZE PROPERTY STRINGS "" address thread)
option(TAMSEL_WERROR "Treat compiler warnings as errors" OFF)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # The tree's own code is C++; the C and assembly built from Debian's
  # sources (BLAKE3) keep their authors' warnings.
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic;-Wshadow;-Wconversion>"
                      "$<$<COMPILE_LANGUAGE:CXX>:-Wsign-conversion;-Wold-style-cast>"
                      "$<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor;-Wformat=2>")
  if(TAMSEL_WERROR)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Werror>")
  endif()

  if(TAMSEL_SANITIZE STREQUAL "address")
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
                   -fno-omit-frame-pointer)
  elseif(TAMSEL_SANITIZE STREQUAL "thread")
    set(sanitizers -fsanitize=thread -fno-omit-frame-pointer)
  elseif(NOT TAMSEL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TAMSEL_SANITIZE must be empty, 'address' or 'thread'")
  endif()
  if(sanitizers)
    add_compile_options(${sanitizers})
    add_link_options(${sanitizers})
    # A build made to test: it does not register itself with the desktop.
    add_compile_definitions(TAMSEL_INSTRUMENTED=1)
  endif()

  # Release builds are hardened: stack protector, checked libc calls, full
  # RELRO and position-independent executables.
  if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT sanitizers)
    add_compile_options(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
    if(WIN32)
      # mingw-w64 keeps the stack protector's and the checked calls' support
      # in libssp, which this links in.
      add_link_options(-fstack-protector-strong)
    else()
      add_link_options(-Wl,-z,relro,-z,now)
    endif()
  endif()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()
