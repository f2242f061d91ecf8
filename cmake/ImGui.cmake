# Dear ImGui from Debian's libimgui-dev, for developer panels drawn over a window (never for the
# game's own screens). The package ships the library built and its SDL2 and OpenGL 3 backends as
# sources; tidefire_imgui compiles those two backends as they come, without our warning set, and
# exposes the headers as system headers. The OpenGL 3 backend loads the GL functions it needs
# through its own small loader inside its own file, apart from epoxy, which the renderer uses.
set(TIDEFIRE_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends
    CACHE PATH "Folder of the ImGui backend sources shipped by libimgui-dev")
find_path(TIDEFIRE_IMGUI_INCLUDE imgui.h PATHS /usr/include/imgui REQUIRED)
find_library(TIDEFIRE_IMGUI_LIBRARY imgui REQUIRED)
if(NOT EXISTS ${TIDEFIRE_IMGUI_BACKENDS}/imgui_impl_sdl.cpp OR NOT EXISTS ${TIDEFIRE_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp)
  message(FATAL_ERROR "The ImGui backend sources are missing from ${TIDEFIRE_IMGUI_BACKENDS}: "
                      "run scripts/setup-deps.sh (package libimgui-dev)")
endif()

add_library(tidefire_imgui STATIC ${TIDEFIRE_IMGUI_BACKENDS}/imgui_impl_sdl.cpp
                                  ${TIDEFIRE_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp)
target_include_directories(tidefire_imgui SYSTEM PUBLIC ${TIDEFIRE_IMGUI_INCLUDE} ${TIDEFIRE_IMGUI_INCLUDE}/backends)
# The OpenGL 3 backend's loader indexes one past its table of names, which the undefined-behaviour
# sanitizer stops on; the backends are built as they come, without that check.
target_compile_options(tidefire_imgui PRIVATE -w -fno-sanitize=undefined)
target_link_libraries(tidefire_imgui PUBLIC ${TIDEFIRE_IMGUI_LIBRARY} SDL2::SDL2 PkgConfig::STB ${CMAKE_DL_LIBS})
