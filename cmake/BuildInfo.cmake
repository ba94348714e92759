# The commit identifier compiled into the game: 40 hex digits, zeros outside a checkout.
# Included by the project at configure time, and run again as a script (-P) before every build of the
# game, so a commit made since the last configure is still the one compiled in. The header is only
# rewritten when the identifier changes, so only main recompiles.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(QM_SOURCE_DIR ${CMAKE_SOURCE_DIR})
  set(QM_BUILDINFO_DIR ${CMAKE_BINARY_DIR}/buildinfo)
  find_package(Git QUIET)
endif()

set(QM_COMMIT "0000000000000000000000000000000000000000")
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
    WORKING_DIRECTORY ${QM_SOURCE_DIR}
    OUTPUT_VARIABLE git_head OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_result ERROR_QUIET)
  if(git_result EQUAL 0 AND git_head MATCHES "^[0-9a-f]+$")
    string(LENGTH "${git_head}" git_len)
    if(git_len EQUAL 40)
      set(QM_COMMIT ${git_head})
    endif()
  endif()
endif()
file(WRITE ${QM_BUILDINFO_DIR}/BuildInfo.h.tmp "#pragma once\n#define QM_COMMIT_ID \"${QM_COMMIT}\"\n")
file(COPY_FILE ${QM_BUILDINFO_DIR}/BuildInfo.h.tmp ${QM_BUILDINFO_DIR}/BuildInfo.h ONLY_IF_DIFFERENT)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_custom_target(quillmarch_buildinfo
    COMMAND ${CMAKE_COMMAND} -DQM_SOURCE_DIR=${QM_SOURCE_DIR} -DQM_BUILDINFO_DIR=${QM_BUILDINFO_DIR}
            -DGIT_EXECUTABLE=${GIT_EXECUTABLE} -P ${CMAKE_CURRENT_LIST_FILE}
    BYPRODUCTS ${QM_BUILDINFO_DIR}/BuildInfo.h
    VERBATIM)
endif()
