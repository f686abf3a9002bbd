# With RAVELHATCH_SANITIZE every native target is built and linked with ASan and UBSan, and any
# UBSan finding stops the program, so that a test sees it as a failure.
if(RAVELHATCH_SANITIZE)
  if(WIN32)
    message(FATAL_ERROR "the sanitizers belong to the native build; mingw-w64 has no runtime for them")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# With RAVELHATCH_THREAD_SANITIZER every native target is built with ThreadSanitizer instead, and a
# reported race ends the program with a failure.
if(RAVELHATCH_THREAD_SANITIZER)
  if(WIN32 OR RAVELHATCH_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer is for the native build, without ASan")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
