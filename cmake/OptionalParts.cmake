# Which parts the build makes. The tests and the benchmarks default to what is installed,
# so a plain `cmake -S . -B build` configures on a machine that has only the build
# packages; asking for a part whose libraries are missing stops with their packages named.
# kemtab is built unless left out on purpose: without the CUPS headers the configure stops.

# project_optional_part(VAR "what it is" "Debian packages" PACKAGE...): VAR left unset is ON
# when every CMake package is found (the decision is not cached, so installing them later is
# enough); VAR set ON requires them.
function(project_optional_part var what debian_packages)
  set(found TRUE)
  foreach(package IN LISTS ARGN)
    find_package(${package} QUIET)
    if(NOT ${package}_FOUND)
      set(found FALSE)
    endif()
  endforeach()
  if(NOT DEFINED CACHE{${var}})
    if(NOT found)
      message(STATUS "${what} not built: ${debian_packages} not installed (or -D${var}=ON to ask for them)")
    endif()
    set(${var} ${found} PARENT_SCOPE)
  elseif(${var} AND NOT found)
    message(FATAL_ERROR "${what} need ${debian_packages} (Debian and Ubuntu package names); "
                        "install them, or configure with -D${var}=OFF")
  endif()
endfunction()

project_optional_part(PROJECT_TESTS "The tests" "libgtest-dev and libgmock-dev" GTest)
project_optional_part(PROJECT_BENCH "The benchmarks" "libbenchmark-dev" benchmark)

option(PROJECT_KEMTAB "Build kemtab (needs the CUPS headers, Debian: libcups2-dev)" ON)
