# The small DOS programs of the DOSBox tests, built only with the tests.
set(P ${CMAKE_SOURCE_DIR}/tests/dosbox/progs)

# Linked with the run-time and the look-up code.
foreach(base dmaplay dosflag fattr gfx13 hitname irqhook mousepos readdict srchbnch srchtest tickspin victim)
  string(TOUPPER ${base} upper)
  dos_program(${upper}.COM ${DOS_RUNTIME_SOURCES} ${DOS_LOOKUP_SOURCES} ${P}/${base}.cpp)
endforeach()

# RTEXIT.COM: a run ended by DOS or the processor. CPUFAIL.COM is the same
# program with the start-up's processor check made to fail.
set(RTEXIT_SOURCES ${DOS_RUNTIME_SOURCES} ${CMAKE_SOURCE_DIR}/platform/heap.cpp
  ${CMAKE_SOURCE_DIR}/platform/cellscreen.cpp ${CMAKE_SOURCE_DIR}/ui/console.cpp
  ${P}/rtexit.cpp)
dos_program(RTEXIT.COM ${RTEXIT_SOURCES})
set(entry_no386 ${DOS_OUT}/obj/platform_dos_entry_no386.o)
add_custom_command(OUTPUT ${entry_no386}
  COMMAND ${DOS_CXX} ${DOS_CXXFLAGS} -DZEM_FAIL_CPU_CHECK=1 -MD -MF ${entry_no386}.d
    -c ${CMAKE_SOURCE_DIR}/platform/dos/entry.S -o ${entry_no386}
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/entry.S ${ZEM_KERNEL_LAYOUT}
  DEPFILE ${entry_no386}.d
  COMMENT "DOS platform/dos/entry.S (processor check fails)"
  VERBATIM)
set(cpufail_objs ${entry_no386})
foreach(src ${RTEXIT_SOURCES})
  if(NOT src MATCHES "/entry\\.S$")
    dos_object(obj ${src})
    list(APPEND cpufail_objs ${obj})
  endif()
endforeach()
dos_link(CPUFAIL.COM ${cpufail_objs})

# Test programs of the resident layer: linked with the kernel and the
# manager and only the run-time's own portable parts.
set(DOS_RESIDENT_LAYER ${ZEM_RESIDENT_LAYER_SOURCES} ${ZEM_KERNEL_ASM_SOURCES})
set(DOS_RESIDENT_TEST_BASE ${DOS_RUNTIME_SOURCES}
  ${CMAKE_SOURCE_DIR}/platform/heap.cpp ${CMAKE_SOURCE_DIR}/platform/cellscreen.cpp
  ${CMAKE_SOURCE_DIR}/ui/console.cpp)
foreach(base tsrhook tsrint tsrtest tsrwait)
  string(TOUPPER ${base} upper)
  dos_program(${upper}.COM ${DOS_RESIDENT_TEST_BASE} ${DOS_RESIDENT_LAYER} ${P}/${base}.cpp)
endforeach()

# TSRXMS.COM is TSRTEST.COM with the XMS store switched on: the manager's
# store choice and the kernel's exchange built with it.
set(xms_sources resident/manager/stores.cpp resident/kernel/swap.S
  resident/kernel/removal.S resident/kernel/swappable.S)
set(xms_objs)
foreach(src ${DOS_RESIDENT_TEST_BASE} ${DOS_RESIDENT_LAYER} ${P}/tsrtest.cpp)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  if(rel IN_LIST xms_sources)
    string(REPLACE "/" "_" objname ${rel})
    set(obj ${DOS_OUT}/obj/${objname}.xms.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${DOS_CXX} ${DOS_CXXFLAGS} -DZEM_USE_XMS=1 -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src} ${ZEM_KERNEL_LAYOUT}
      DEPFILE ${obj}.d
      COMMENT "DOS ${rel} (XMS on)"
      VERBATIM)
  else()
    dos_object(obj ${src})
  endif()
  list(APPEND xms_objs ${obj})
endforeach()
dos_link(TSRXMS.COM ${xms_objs})
unset(P)
