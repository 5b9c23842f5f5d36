# The one-shot look-up of the native zem ("zem [OPTIONS] WORD..."): linked
# into zem, which runs it when it has words on its command line.
target_sources(zem PRIVATE ${ZEM_ONESHOT_SOURCES})
set_source_files_properties(${CMAKE_SOURCE_DIR}/oneshot/oneshot.cpp PROPERTIES
  COMPILE_DEFINITIONS ZEM_VERSION="${PROJECT_VERSION}")
# zem starts anew for every word it looks up: the C++ run-time linked in
# spares the dynamic loader about a millisecond of every start.
target_link_options(zem PRIVATE -static-libstdc++ -static-libgcc)
