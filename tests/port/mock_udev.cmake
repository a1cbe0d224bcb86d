# ostrand_mock_udev_test(TEST): a test that plugs and pulls USB adapters in umockdev's udev mock. It links the
# testbed library and runs under umockdev's preload (what umockdev-wrapper does); a sanitizer's runtime
# must come before it among the preloaded libraries. Labelled "ports".
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(UMOCKDEV IMPORTED_TARGET umockdev-1.0)
endif()

function(ostrand_mock_udev_test test)
  target_link_libraries(${test} PRIVATE PkgConfig::UMOCKDEV)
  target_compile_definitions(${test} PRIVATE OSTRAND_UDEV_FIXTURES="${PROJECT_SOURCE_DIR}/tests/port/fixtures")
  set(preload libumockdev-preload.so.0)
  if(OSTRAND_SANITIZE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE asan OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(preload "${asan}:${preload}")
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "LD_PRELOAD=${preload}")
  set_property(TEST ${test} APPEND PROPERTY LABELS ports)
endfunction()
