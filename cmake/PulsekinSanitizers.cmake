# Sanitizer and fuzzing builds instrument every target, JUCE included, so they live in trees of
# their own (see scripts/sanitizer-checks.sh); the normal build is untouched.

if(PULSEKIN_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g1)
    add_link_options(-fsanitize=thread)
elseif(PULSEKIN_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT PULSEKIN_SANITIZER STREQUAL "")
    message(FATAL_ERROR "PULSEKIN_SANITIZER must be thread, address or empty, not '${PULSEKIN_SANITIZER}'")
endif()

if(PULSEKIN_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzz targets need clang's libFuzzer (configure with CXX=clang++)")
    endif()
    # Coverage for the fuzzer's guidance everywhere; the fuzz executables link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
