# A layer's include rule, checked before its library is compiled: every file of the layer
# may include standard headers and only the project headers its rule allows, so an
# include that reaches up into a higher layer stops the build with the file and line.
#
# layer_include_check(<target> [PART <name>] FILES <files...> ALLOWED <allowed...>)
#   An allowed entry ending in "/" admits every header below that folder, one ending in
#   "/*" the headers directly in that folder; any other entry admits that one header.
#   Paths are as written in the #include, from the project root. PART names a further
#   rule for some of the target's files (a folder inside a library).

set(LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layer_includes.cmake)

function(layer_include_check target)
  cmake_parse_arguments(L "" "PART" "FILES;ALLOWED" ${ARGN})
  set(check ${target})
  if(L_PART)
    set(check ${target}_${L_PART})
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${check}_includes.checked)
  string(REPLACE ";" "|" files "${L_FILES}")
  string(REPLACE ";" "|" allowed "${L_ALLOWED}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DLAYER=${check}" "-DFILES=${files}" "-DALLOWED=${allowed}"
            -P ${LAYER_CHECK_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${L_FILES} ${LAYER_CHECK_SCRIPT}
    COMMENT "Checking the includes of ${check}"
    VERBATIM)
  add_custom_target(${check}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${check}_includes)
  if(L_PART)
    set_property(TARGET ${target} PROPERTY LAYER_ALLOWED_INCLUDES_${L_PART} ${L_ALLOWED})
  else()
    set_property(TARGET ${target} PROPERTY LAYER_ALLOWED_INCLUDES ${L_ALLOWED})
  endif()
endfunction()

# layer_rule_test(<name> <target> [PART <part>] FIXTURE <file> REFUSED <text...> ADMITTED <header...>)
# A test that the rule of `target` (or of its PART) refuses each REFUSED line of the
# fixture (a "file:line includes ..." text) and reports none of the ADMITTED headers.
function(layer_rule_test name target)
  cmake_parse_arguments(T "" "PART;FIXTURE" "REFUSED;ADMITTED" ${ARGN})
  set(property LAYER_ALLOWED_INCLUDES)
  if(T_PART)
    set(property LAYER_ALLOWED_INCLUDES_${T_PART})
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${target} -DFILES=${T_FIXTURE}
            "-DALLOWED=$<JOIN:$<TARGET_PROPERTY:${target},${property}>,|>" -P ${LAYER_CHECK_SCRIPT})
  list(JOIN T_REFUSED ".*" expected)
  list(JOIN T_ADMITTED "|" admitted)
  set_tests_properties(${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${expected}"
    FAIL_REGULAR_EXPRESSION "includes \"(${admitted})\"")
endfunction()

# A test that the rule of `target` refuses the offending lines of `fixture` and them only:
# each of `expected` (a "file:line includes ..." text) must be reported.
function(layer_include_check_test name target fixture)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${target} -DFILES=${fixture}
            "-DALLOWED=$<JOIN:$<TARGET_PROPERTY:${target},LAYER_ALLOWED_INCLUDES>,|>" -P ${LAYER_CHECK_SCRIPT})
  list(JOIN ARGN ".*" expected)
  set_tests_properties(${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${expected}"
    FAIL_REGULAR_EXPRESSION "includes \"(console/failure|console/number_text|tutor/model/)")
endfunction()
