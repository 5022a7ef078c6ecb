# What a configure says and leaves out when parts are missing or left out on purpose:
#   cmake -DSOURCE=<checkout> -DWORK=<scratch folder> -P configure_test.cmake
# Each case configures the whole project in a fresh folder. A missing library is stood in
# for: the CUPS header by a header folder that lacks cups/cups.h, GoogleTest by CMake's
# switch that makes find_package fail.

set(no_headers ${WORK}/no-headers)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${no_headers})
set(failures 0)

# configure_case(name RESULT pass|fail SAYS text... [NOT_INSTALLED file...] ARGS cmake options...)
function(configure_case name)
  cmake_parse_arguments(C "" "RESULT" "SAYS;NOT_INSTALLED;ARGS" ${ARGN})
  set(build ${WORK}/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -DPROJECT_BENCH=OFF ${C_ARGS}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # CMake folds long messages; the words are checked, not the line breaks.
  string(REGEX REPLACE "[ \n]+" " " said "${output}")
  set(wrong "")
  if(C_RESULT STREQUAL "pass" AND NOT result EQUAL 0)
    set(wrong "configure failed")
  elseif(C_RESULT STREQUAL "fail" AND result EQUAL 0)
    set(wrong "configure succeeded")
  endif()
  foreach(text IN LISTS C_SAYS)
    if(NOT said MATCHES "${text}")
      string(APPEND wrong "; does not say \"${text}\"")
    endif()
  endforeach()
  if(C_NOT_INSTALLED)
    file(GLOB_RECURSE install_scripts ${build}/cmake_install.cmake)
    foreach(script IN LISTS install_scripts)
      file(READ ${script} text)
      foreach(installed IN LISTS C_NOT_INSTALLED)
        if(text MATCHES "${installed}")
          string(APPEND wrong "; installs ${installed}")
        endif()
      endforeach()
    endforeach()
  endif()
  if(wrong)
    message("FAIL ${name}: ${wrong}\n${output}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  else()
    message("ok   ${name}")
  endif()
endfunction()

set(kemtab_files "chart/kemtab\"" "kemtab\\.desktop" "kemtab\\.svg" "kemtab\\.1" "kemtab\\.bsv" "element\\.dat"
                 "kemtab\\.metainfo")

configure_case(without_cups_headers RESULT fail
  SAYS "libcups2-dev" "-DPROJECT_KEMTAB=OFF"
  ARGS -DCUPS_INCLUDE_DIR=${no_headers} -DPROJECT_TESTS=OFF)
configure_case(kemtab_left_out RESULT pass
  SAYS "kemtab left out"
  NOT_INSTALLED ${kemtab_files}
  ARGS -DCUPS_INCLUDE_DIR=${no_headers} -DPROJECT_KEMTAB=OFF -DPROJECT_TESTS=OFF)
configure_case(tests_asked_for_without_gtest RESULT fail
  SAYS "libgtest-dev" "-DPROJECT_TESTS=OFF"
  ARGS -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DPROJECT_TESTS=ON)
configure_case(tests_default_without_gtest RESULT pass
  SAYS "tests not built" "libgtest-dev"
  ARGS -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} configure cases failed")
endif()
file(REMOVE_RECURSE ${WORK})
