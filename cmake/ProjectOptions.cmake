# Warnings and floating-point rules applied per target, so every library and program
# is built the same way.
function(project_target_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    # Evaluation order of the network formulas is part of the behaviour.
    -ffp-contract=off -fno-fast-math
    # GCC 12 reports std::string copies inlined at -O2 as overlapping (its bug 105329).
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    # Clang's -Wconversion also warns on sign changes, which GCC's does not: keep both alike.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
endfunction()

# Hardening of the programs as Debian builds its packages: stack protector and stack clash
# protection, fortified libc calls where the code is optimized, read-only relocations bound
# at start-up, position-independent executables. The sanitizer and fuzz builds have their
# own instrumentation; the Debian package takes these flags from dpkg-buildflags instead.
option(PROJECT_HARDENING "Build with the hardening flags Debian's packages use" ON)
if(PROJECT_HARDENING AND NOT PROJECT_SANITIZE AND NOT PROJECT_FUZZ AND NOT EMSCRIPTEN)
  include(CheckCXXCompilerFlag)
  include(CheckLinkerFlag)
  include(CheckPIESupported)
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "PROJECT_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      add_compile_options(${flag})
    endif()
  endforeach()
  # Flags given from outside (a distribution's own level) win; an unoptimized build has no
  # fortified calls and glibc warns when asked for them.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  check_linker_flag(CXX "-Wl,-z,relro,-z,now" PROJECT_HAS_BINDNOW)
  if(PROJECT_HAS_BINDNOW)
    add_link_options("-Wl,-z,relro,-z,now")
  endif()
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# The C++ runtime linked into the two programs themselves: before a shared libstdc++ (and
# libgcc_s behind it) is usable, the loader maps it and resolves and relocates its
# thousands of symbols, which costs a start of either program more than all its own work
# before the first screen. The static copy keeps only the parts the program uses. Only the
# programs, never a library, test or yardstick: a test linked to the shared GoogleTest
# library with a second, static copy of the runtime beside it would have two of its heaps
# and exception types. The sanitizers and the fuzzer bring their own runtimes, and the
# browser build has no loader. Packages for a distribution turn it off, so that the
# distribution's updates of the runtime reach the programs.
option(PROJECT_STATIC_RUNTIME "Link the C++ runtime statically into dendra and kemtab (GCC, Clang)" ON)
set(PROJECT_USE_STATIC_RUNTIME OFF)
if(PROJECT_STATIC_RUNTIME AND NOT PROJECT_SANITIZE AND NOT PROJECT_FUZZ AND NOT EMSCRIPTEN
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-static-libstdc++;-static-libgcc" PROJECT_HAS_STATIC_RUNTIME)
  if(PROJECT_HAS_STATIC_RUNTIME)
    set(PROJECT_USE_STATIC_RUNTIME ON)
  else()
    message(STATUS "The programs link the shared C++ runtime: ${CMAKE_CXX_COMPILER_ID} cannot link it statically here")
  endif()
endif()

# What every program (not a test, not a tool of the build) gets beside its warnings.
function(project_program_options target)
  project_target_options(${target})
  if(PROJECT_USE_STATIC_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

if(PROJECT_FUZZ)
  # Coverage for the libraries under test; the fuzz targets add the fuzzer main themselves.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(PROJECT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Unit tests: one executable per folder of tests, discovered by CTest.
function(project_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  project_target_options(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# libFuzzer targets: built only with PROJECT_FUZZ (clang); each is registered as a short
# CTest run labelled "fuzz", seeded from the committed inputs of CORPUS (a folder). What
# the run finds goes to a folder of the build, never into the committed seeds.
function(project_fuzz_target name)
  cmake_parse_arguments(F "" "SECONDS;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT PROJECT_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 15)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${found})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${F_SECONDS} -rss_limit_mb=2048 ${found} ${F_CORPUS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
