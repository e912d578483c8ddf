# Fails when a source of a program folder includes a header of a folder it
# may not use. Each folder may include its own headers and those of the
# folders listed for it below; the .PRN format's tower and the full model's
# stand side by side, so neither reaches into the other except where a line
# below says so. Every offending include is listed as "file:line: includes X".
#   cmake -DROOT=DIR -P allowed_includes.cmake
set(allowed_platform "")
set(allowed_console platform)
set(allowed_network platform console)
set(allowed_solver platform console network)
set(allowed_report platform console network solver)
set(allowed_casefile platform)
set(allowed_grid platform casefile)
set(allowed_flow platform casefile grid)
# The full report writes its reals and names with the format's own routines
# of shortest numbers and UTF-8 text, which live in report/.
set(allowed_gridreport platform casefile grid flow report)
set(allowed_importer platform console network casefile)
set(allowed_driver platform console network solver report casefile grid flow gridreport)
# The Python module is a program of the full model; it reads a .PRN with the
# format's own reader (network/), which reports through a console/.
set(allowed_python platform console network casefile grid flow gridreport report)
set(folders platform console network solver report casefile grid flow gridreport importer driver
    python)

get_filename_component(ROOT ${ROOT} ABSOLUTE)
set(refused FALSE)
set(checked 0)
foreach(folder ${folders})
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source ${sources})
    math(EXPR checked "${checked} + 1")
    # One list entry per line; the characters CMake lists treat specially go.
    file(READ ${ROOT}/${source} text)
    string(REGEX REPLACE "[][;\\]" " " text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(line_number 0)
    foreach(line IN LISTS lines)
      math(EXPR line_number "${line_number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/[^\"]*\"")
        set(included ${CMAKE_MATCH_1})
        list(FIND folders ${included} known)
        list(FIND allowed_${folder} ${included} allowed)
        if(NOT included STREQUAL folder AND known GREATER -1 AND allowed EQUAL -1)
          message(NOTICE "${source}:${line_number}: includes ${included}/, which ${folder}/ may not use")
          set(refused TRUE)
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${ROOT}")
endif()
if(refused)
  message(FATAL_ERROR "includes outside the allowed dependencies (tests/layout/allowed_includes.cmake)")
endif()
message(STATUS "the includes of ${checked} files stay within their allowed folders")
