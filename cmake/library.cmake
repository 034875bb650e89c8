# The library others build on: the console, the toolkit and the terminal as
# one, libkesmir.so.1 (kesmir_shared) and libkesmir.a (kesmir_static), both
# from the parts' objects. Its interface is include/kesmir/ alone; the parts'
# own folders stay private. The shared library exports the kesmir namespace
# and nothing else: the parts are compiled with hidden visibility, the public
# headers mark what goes out (KESMIR_EXPORT), and cmake/exports.map keeps
# the library's copies of the standard library's templates in.
#
# kesmir::kesmir is the shared library, kesmir::kesmir_static the static
# one, built or installed. Added to another project, kesmir builds the one
# BUILD_SHARED_LIBS asks for (the static one unless it is set) as
# kesmir::kesmir, and only once something links it.
include(GNUInstallDirs)

# The public interface, one header a name: installed, and each compiled on
# its own by the tests.
set(kesmir_public_headers backend bar_menu colours console cp437 export glyphs kesmir keys
                          pc_keyboard screen scripted_backend terminal toolkit window)
list(TRANSFORM kesmir_public_headers PREPEND ${PROJECT_SOURCE_DIR}/include/kesmir/)
list(TRANSFORM kesmir_public_headers APPEND .h)

set(kesmir_parts kesmir_console kesmir_toolkit kesmir_terminal_record kesmir_terminal_input
                 kesmir_terminal_output kesmir_terminal)
set(kesmir_objects "")
foreach(part ${kesmir_parts})
  list(APPEND kesmir_objects $<TARGET_OBJECTS:${part}>)
endforeach()

# terminfo by the name the linker finds it under (tinfo, ncursesw ...): for
# the static library's users, and for kesmir.pc.
if(KESMIR_TINFO)
  get_filename_component(kesmir_tinfo_name ${KESMIR_TINFO} NAME_WE)
  string(REGEX REPLACE "^lib" "" kesmir_tinfo_name ${kesmir_tinfo_name})
else()
  set(kesmir_tinfo_name "")
endif()

function(kesmir_public_library target type)
  add_library(${target} ${type} ${kesmir_objects})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME kesmir)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(KESMIR_TINFO)
    target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:${KESMIR_TINFO}>
                                            $<INSTALL_INTERFACE:${kesmir_tinfo_name}>)
  endif()
  if(NOT PROJECT_IS_TOP_LEVEL)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

kesmir_public_library(kesmir_static STATIC)
set_target_properties(kesmir_static PROPERTIES EXPORT_NAME kesmir_static)
add_library(kesmir::kesmir_static ALIAS kesmir_static)

# A program linked wholly static has no use for a shared library, and
# cannot link one.
if(NOT KESMIR_STATIC AND (PROJECT_IS_TOP_LEVEL OR BUILD_SHARED_LIBS))
  kesmir_public_library(kesmir_shared SHARED)
  set(kesmir_exports ${PROJECT_SOURCE_DIR}/cmake/exports.map)
  set_target_properties(kesmir_shared PROPERTIES
    EXPORT_NAME kesmir
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LINK_DEPENDS ${kesmir_exports})
  target_link_options(kesmir_shared PRIVATE -Wl,--version-script=${kesmir_exports}
                      -Wl,--as-needed)
  add_library(kesmir::kesmir ALIAS kesmir_shared)
else()
  add_library(kesmir::kesmir ALIAS kesmir_static)
endif()
