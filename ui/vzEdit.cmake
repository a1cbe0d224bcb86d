# The integer edit boxes of the constants panel.
target_sources(ostrand_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/vzEdit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/vzEdit.h)
