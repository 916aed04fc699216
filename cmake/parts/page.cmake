# The circle outline must round every product on its own: no fused multiply-add.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/page_circle.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
endif()
