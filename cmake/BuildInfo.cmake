# The commit identifier compiled into the game: 40 hex digits, zeros outside a checkout.
set(QM_COMMIT "0000000000000000000000000000000000000000")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE git_head OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_result ERROR_QUIET)
  if(git_result EQUAL 0 AND git_head MATCHES "^[0-9a-f]+$")
    string(LENGTH "${git_head}" git_len)
    if(git_len EQUAL 40)
      set(QM_COMMIT ${git_head})
    endif()
  endif()
endif()
set(QM_BUILDINFO_DIR ${CMAKE_BINARY_DIR}/buildinfo)
file(WRITE ${QM_BUILDINFO_DIR}/BuildInfo.h.tmp "#pragma once\n#define QM_COMMIT_ID \"${QM_COMMIT}\"\n")
file(COPY_FILE ${QM_BUILDINFO_DIR}/BuildInfo.h.tmp ${QM_BUILDINFO_DIR}/BuildInfo.h ONLY_IF_DIFFERENT)
