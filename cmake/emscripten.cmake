# The web build: Debian's emscripten, found through its own em-config, and
# its CMake platform file.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE TAMARO_EMSCRIPTEN_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE TAMARO_EM_CONFIG)
if(NOT TAMARO_EM_CONFIG EQUAL 0 OR NOT EXISTS "${TAMARO_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "The web build needs emscripten (em-config was not found or names no emscripten)")
endif()
include("${TAMARO_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
