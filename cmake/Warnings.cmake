# Project-wide compile options: warnings, assertions and sanitizers.
add_library(drivora_options INTERFACE)
target_compile_options(drivora_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(DRIVORA_WERROR)
  target_compile_options(drivora_options INTERFACE -Werror)
endif()
if(DRIVORA_ASSERTIONS)
  target_compile_options(drivora_options INTERFACE -UNDEBUG)
endif()
if(DRIVORA_SANITIZE)
  string(REPLACE ";" "," _sanitizers "${DRIVORA_SANITIZE}")
  add_compile_options(-fsanitize=${_sanitizers} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_sanitizers})
endif()
if(DRIVORA_FUZZ)
  # Coverage instrumentation everywhere, so the fuzzers see inside the libraries they drive. The
  # libraries go without UBSan: clang 14 cannot emit it for coroutines ("Cannot represent a
  # difference across sections"); the fuzz targets themselves keep it.
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
