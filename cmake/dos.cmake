# The DOS programs: the host g++ in 16-bit real-mode code (-m16), GNU as for
# the entry code, GNU ld with our linker script (to ELF, so that unused
# sections are dropped), objcopy to the flat .COM file.
set(DOS_CXX ${CMAKE_CXX_COMPILER})
set(DOS_CXXFLAGS -m16 -march=i386 -mtune=i386 -Os -ffreestanding -fno-exceptions
  -fno-rtti -fno-pic -fno-pie -fno-threadsafe-statics -fno-asynchronous-unwind-tables
  -fno-stack-protector -fno-builtin -fno-use-cxa-atexit -mno-80387 -mgeneral-regs-only
  -fno-jump-tables -ffunction-sections -fdata-sections
  -mpreferred-stack-boundary=2 -falign-functions=1 -falign-jumps=1 -falign-loops=1 -falign-labels=1
  -Werror=attributes ${ZEM_WARNINGS} -std=c++17 -DZEM_DOS=1
  -I${CMAKE_SOURCE_DIR} -I${ZEM_GENERATED_DIR})
set(DOS_OUT ${CMAKE_BINARY_DIR}/dos)
set(DOS_LDSCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/com.ld)

set(DOS_RUNTIME_SOURCES ${ZEM_DOS_RUNTIME_SOURCES})
# What both look-up programs share, lowest layer first.
set(DOS_LOOKUP_SOURCES ${ZEM_PLATFORM_SOURCES} ${ZEM_CORE_SOURCES} ${ZEM_UI_SOURCES}
  ${ZEM_LOOKUP_SOURCES})

# All DOS objects and programs hang off the one target `dos`: the same object
# is linked into several programs, and a custom command whose output several
# targets list would be run by each of them at once in a parallel build.

# dos_object(<out-var> <source>): compile one source for DOS (once).
function(dos_object out src)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  string(REPLACE "/" "_" objname ${rel})
  set(obj ${DOS_OUT}/obj/${objname}.o)
  get_property(known GLOBAL PROPERTY ZEM_DOS_OBJECTS)
  if(NOT obj IN_LIST known)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${DOS_CXX} ${DOS_CXXFLAGS} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src} ${ZEM_KERNEL_LAYOUT}
      DEPFILE ${obj}.d
      COMMENT "DOS ${rel}"
      VERBATIM)
    set_property(GLOBAL APPEND PROPERTY ZEM_DOS_OBJECTS ${obj})
  endif()
  set(${out} ${obj} PARENT_SCOPE)
endfunction()

# dos_link(<NAME.COM> <objects...>): link objects into build/dos/NAME.COM.
function(dos_link name)
  add_custom_command(OUTPUT ${DOS_OUT}/${name}
    COMMAND ld -m elf_i386 --gc-sections -z noexecstack --no-warn-rwx-segments -T ${DOS_LDSCRIPT}
      -Map ${DOS_OUT}/${name}.map -o ${DOS_OUT}/obj/${name}.elf ${ARGN}
    COMMAND objcopy -O binary ${DOS_OUT}/obj/${name}.elf ${DOS_OUT}/${name}
    DEPENDS ${ARGN} ${DOS_LDSCRIPT}
    COMMENT "Linking ${name}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY ZEM_DOS_PROGRAMS ${DOS_OUT}/${name})
endfunction()

# dos_program(<NAME.COM> <sources...>): compile and link a .COM file.
function(dos_program name)
  set(objs)
  foreach(src ${ARGN})
    dos_object(obj ${src})
    list(APPEND objs ${obj})
  endforeach()
  dos_link(${name} ${objs})
endfunction()

file(MAKE_DIRECTORY ${DOS_OUT}/obj)
dos_program(ZEM.COM ${DOS_RUNTIME_SOURCES} ${DOS_LOOKUP_SOURCES} ${ZEM_STANDALONE_SOURCES})
dos_program(ZEMTSR.COM ${DOS_RUNTIME_SOURCES} ${DOS_LOOKUP_SOURCES}
  ${ZEM_DOS_POPUP_SCREEN_SOURCES} ${ZEM_RESIDENT_FRONTEND_SOURCES}
  ${ZEM_RESIDENT_LAYER_SOURCES} ${ZEM_KERNEL_ASM_SOURCES})

if(ZEM_BUILD_TESTS)
  include(${CMAKE_SOURCE_DIR}/tests/dosbox/progs/programs.cmake)
endif()

get_property(dos_programs GLOBAL PROPERTY ZEM_DOS_PROGRAMS)
add_custom_target(dos ALL DEPENDS ${dos_programs})
add_dependencies(dos kernel_layout)
