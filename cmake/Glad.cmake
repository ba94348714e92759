# The OpenGL 4.4 core loader is generated at configure time; --reproducible keeps glad off the network.
find_program(GLAD_EXECUTABLE glad REQUIRED)
set(QM_GLAD_DIR ${CMAKE_BINARY_DIR}/glad)
if(NOT EXISTS ${QM_GLAD_DIR}/src/gl.c)
  execute_process(
    COMMAND ${GLAD_EXECUTABLE} --quiet --api gl:core=4.4 --extensions "" --out-path ${QM_GLAD_DIR} --reproducible c
    RESULT_VARIABLE glad_result)
  if(NOT glad_result EQUAL 0 OR NOT EXISTS ${QM_GLAD_DIR}/src/gl.c)
    message(FATAL_ERROR "glad failed to generate the OpenGL loader")
  endif()
endif()
add_library(glad_gl STATIC ${QM_GLAD_DIR}/src/gl.c)
target_include_directories(glad_gl SYSTEM PUBLIC ${QM_GLAD_DIR}/include)
set_target_properties(glad_gl PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Dear ImGui's archive needs stb for its font rasteriser.
add_library(stb INTERFACE)
target_link_libraries(stb INTERFACE -lstb)
