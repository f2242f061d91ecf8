# cmake -DBUILD_DIR=<build> -DPREFIX=<folder> -P install_test.cmake
# Installs the build into PREFIX, moves the whole prefix elsewhere, and starts the moved program
# headless from an unrelated folder: it must find its content relative to itself.
cmake_minimum_required(VERSION 3.25)

function(fail what)
  message(FATAL_ERROR "install test: ${what}")
endfunction()

set(moved "${PREFIX}-moved")
file(REMOVE_RECURSE "${PREFIX}" "${moved}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install exited ${rc}: ${err}")
endif()
file(RENAME "${PREFIX}" "${moved}")

foreach(file bin/tidefire share/applications/tidefire.desktop share/icons/hicolor/256x256/apps/tidefire.png
             share/icons/hicolor/64x64/apps/tidefire.png share/tidefire/assets/levels
             share/tidefire/assets/Sounds/reward.wav share/tidefire/assets/Icons/tidefire-64.png)
  if(NOT EXISTS "${moved}/${file}")
    fail("${file} was not installed")
  endif()
endforeach()

file(READ "${moved}/share/icons/hicolor/256x256/apps/tidefire.png" magic LIMIT 8 HEX)
if(NOT magic STREQUAL "89504e470d0a1a0a")
  fail("the icon is not a PNG file (starts ${magic})")
endif()
file(STRINGS "${moved}/share/applications/tidefire.desktop" entry)
foreach(line "Type=Application" "Exec=tidefire" "Icon=tidefire")
  if(NOT line IN_LIST entry)
    fail("the desktop entry lacks ${line}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${moved}/elsewhere")
execute_process(COMMAND env -u TIDEFIRE_ASSETS "${moved}/bin/tidefire" --headless --frames 120
                        --data-dir "${moved}/data" --seed 1
                WORKING_DIRECTORY "${moved}/elsewhere"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the installed program exited ${rc}: ${out}${err}")
endif()
file(READ "${moved}/data/tidefire.log" log)
string(FIND "${log}" "Content from ${moved}/share/tidefire/assets" at)
if(at LESS 0)
  fail("the installed program did not read its own content; its log:\n${log}")
endif()
file(REMOVE_RECURSE "${moved}")
