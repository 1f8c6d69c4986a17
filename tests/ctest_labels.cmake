# Run by CTest after the discovered GoogleTest cases are added: gives each case the label of its
# suite (unit, e2e, service or sdl), so that `ctest -L unit` runs the quick ones alone.
# M3_SUITE_LABELS holds "Suite=label" pairs, written by tests/CMakeLists.txt.
include("${CMAKE_CURRENT_LIST_DIR}/ctest_suite_labels.cmake")
foreach(list_name match3_tests_TESTS match3_md5_portable_tests_TESTS)
  foreach(test IN LISTS ${list_name})
    # "Suite.Case", "Prefix/Suite.Case/param": the suite is before the first dot, after any prefix.
    string(REGEX REPLACE "^([^/.]+/)?([^./]+)\\..*$" "\\2" suite "${test}")
    set(label unit)
    foreach(pair IN LISTS M3_SUITE_LABELS)
      if(pair STREQUAL "${suite}=service" OR pair STREQUAL "${suite}=e2e" OR pair STREQUAL "${suite}=sdl")
        string(REGEX REPLACE "^.*=" "" label "${pair}")
        break()
      endif()
    endforeach()
    set_tests_properties("${test}" PROPERTIES LABELS ${label})
  endforeach()
endforeach()
