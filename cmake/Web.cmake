# The browser build (emcmake cmake): the libraries and the two pages in WebAssembly.
# The programs throw C++ exceptions through key waits that suspend (ASYNCIFY), so
# exceptions are compiled in everywhere; this compiler's default ignores them.
if(PROJECT_TESTS OR PROJECT_BENCH)
  message(FATAL_ERROR "The browser build has no tests or benchmarks of its own: configure it with "
                      "-DPROJECT_TESTS=OFF -DPROJECT_BENCH=OFF (scripts/run web does)")
endif()
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# kemtab's data comes from the native build's tools: the same bytes as the terminal reads.
set(PROJECT_WEB_DATA "" CACHE PATH "The folder of element.dat and kemtab.bsv from a native build")
