# Project-wide warning set, applied to our own targets only.
function(tidefire_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wconversion -Wno-sign-conversion
    -Wformat=2 -Wimplicit-fallthrough)
  if(TIDEFIRE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
