# The source files of every layer, listed once for the host and the DOS
# build. Layers, lowest first; each uses only the ones above it in this list:
#   platform   run-time services: heap, text files, the cell screen
#   core       the search engine: reader, matching, scans, search pass, ZEM.CFG
#   ui         the text-mode toolkit and the console boundary (ui/console.h)
#   lookup     the look-up cycle both programs run, the windowed search pass
#   standalone / resident frontend   the two main programs
# The resident kernel and manager sit on platform (and core's types) alone.
# Console adapters (terminal, test console, BIOS console) implement the
# boundary of ui/ and are linked by the programs, not by a layer.
set(S ${CMAKE_SOURCE_DIR})

set(ZEM_PLATFORM_SOURCES
  ${S}/platform/heap.cpp
  ${S}/platform/textfile.cpp
  ${S}/platform/cellscreen.cpp)
set(ZEM_POSIX_RUNTIME_SOURCES
  ${S}/platform/posix/blockread.cpp
  ${S}/platform/posix/runtime.cpp
  ${S}/platform/posix/runtime_cp437.cpp
  ${S}/platform/posix/runtime_paths.cpp
  ${S}/platform/posix/visible.cpp)
set(ZEM_DOS_RUNTIME_SOURCES
  ${S}/platform/dos/entry.S
  ${S}/platform/dos/libc.cpp
  ${S}/platform/dos/runtime.cpp
  ${S}/platform/dos/dosconsole.cpp)
# The pop-up's screen services on video memory and the CRT controller.
set(ZEM_DOS_POPUP_SCREEN_SOURCES ${S}/platform/dos/popupscreen.cpp)

set(ZEM_CORE_SOURCES
  ${S}/core/config.cpp
  ${S}/core/linereader.cpp
  ${S}/core/match.cpp
  ${S}/core/readermemory.cpp
  ${S}/core/scan.cpp
  ${S}/core/scan_dos.cpp
  ${S}/core/scan_host.cpp
  ${S}/core/search.cpp)
# The host's search: the matcher (byte for byte and forgiving), the
# searcher over whole blocks, the ranking; the parts of an entry and their
# ranking, the suggestions on a miss, the kinds of word list.
set(ZEM_CORE_HOST_SOURCES
  ${S}/core/cp437text.cpp
  ${S}/core/entry.cpp
  ${S}/core/listkind.cpp
  ${S}/core/matcher.cpp
  ${S}/core/rangesearch.cpp
  ${S}/core/rankedsearch.cpp
  ${S}/core/ranking.cpp
  ${S}/core/searcher.cpp
  ${S}/core/suggest.cpp)

set(ZEM_UI_SOURCES
  ${S}/ui/console.cpp
  ${S}/ui/editor.cpp
  ${S}/ui/errorbox.cpp
  ${S}/ui/format.cpp
  ${S}/ui/help.cpp
  ${S}/ui/keys.cpp
  ${S}/ui/pathprompt.cpp
  ${S}/ui/prompts.cpp
  ${S}/ui/screen.cpp
  ${S}/ui/toolkit.cpp
  ${S}/ui/windows.cpp)

set(ZEM_LOOKUP_SOURCES
  ${S}/lookup/cycle.cpp
  ${S}/lookup/hitfile.cpp
  ${S}/lookup/profile.cpp
  ${S}/lookup/searchpass.cpp
  ${S}/lookup/state.cpp)

# Consoles drawn from the cell screen.
set(ZEM_CELL_CONSOLE_SOURCES ${S}/platform/cellconsole.cpp)
# The terminal kit both native consoles draw and read with: the diff, the
# view's rules, the key decoding, the terminal's description.
set(ZEM_TERMINAL_KIT_SOURCES
  ${S}/platform/posix/celldiff.cpp
  ${S}/platform/posix/cellview.cpp
  ${S}/platform/posix/terminalkeys.cpp
  ${S}/platform/posix/terminfo.cpp)
set(ZEM_TERMINAL_SOURCES
  ${ZEM_TERMINAL_KIT_SOURCES}
  ${S}/platform/posix/signals.cpp
  ${S}/platform/posix/terminal.cpp)
set(ZEM_TERMINAL_MAIN ${S}/platform/posix/main.cpp)
set(ZEM_TESTCON_SOURCES ${S}/platform/testcon/testcon.cpp)
# The console of zemtsr's pop-up on a terminal, with the terminal's key
# decoding.
set(ZEM_POPUP_CONSOLE_SOURCES
  ${ZEM_TERMINAL_KIT_SOURCES}
  ${S}/resident/terminal/popupconsole.cpp)

# zemtsr on a terminal, the OS side: the child on a pseudo-terminal, its
# screen in libvterm, the modes it switched, the hot key, the loop between.
set(ZEM_VTPOP_SOURCES
  ${S}/resident/terminal/hotkey.cpp
  ${S}/resident/terminal/passthrough.cpp
  ${S}/resident/terminal/pty.cpp
  ${S}/platform/posix/signals.cpp
  ${S}/resident/terminal/termmodes.cpp
  ${S}/resident/terminal/vtguard.cpp
  ${S}/resident/terminal/vtscreen.cpp)

# The copy of the child's screen alone (for the fuzz target).
set(ZEM_VTCOPY_SOURCES
  ${S}/platform/posix/runtime_cp437.cpp
  ${S}/resident/terminal/termmodes.cpp
  ${S}/resident/terminal/vtguard.cpp
  ${S}/resident/terminal/vtscreen.cpp)

# The native zem's one-shot look-up (zem WORD...).
set(ZEM_ONESHOT_SOURCES
  ${S}/oneshot/oneshot.cpp
  ${S}/oneshot/output.cpp
  ${S}/oneshot/present.cpp)

set(ZEM_STANDALONE_SOURCES
  ${S}/standalone/profile.cpp
  ${S}/standalone/zem.cpp)
set(ZEM_RESIDENT_FRONTEND_SOURCES
  ${S}/resident/frontend/popup.cpp
  ${S}/resident/frontend/profile.cpp
  ${S}/resident/frontend/zemtsr.cpp)

# zemtsr on a terminal: its main program with the resident look-up profile.
set(ZEM_TERMINAL_RESIDENT_SOURCES
  ${S}/resident/terminal/zemtsr.cpp
  ${S}/resident/frontend/profile.cpp)

# Kernel and manager compile for the host too (their DOS-only files are
# wrapped in #ifdef ZEM_DOS), so the unit tests reach their decisions.
set(ZEM_RESIDENT_LAYER_SOURCES
  ${S}/resident/kernel/kernel_init.cpp
  ${S}/resident/kernel/kernel_logic.cpp
  ${S}/resident/manager/hooks.cpp
  ${S}/resident/manager/manager_dos.cpp
  ${S}/resident/manager/popups.cpp
  ${S}/resident/manager/resident.cpp
  ${S}/resident/manager/stores.cpp)
set(ZEM_KERNEL_ASM_SOURCES
  ${S}/resident/kernel/data.S
  ${S}/resident/kernel/handlers.S
  ${S}/resident/kernel/popup.S
  ${S}/resident/kernel/removal.S
  ${S}/resident/kernel/swap.S
  ${S}/resident/kernel/swappable.S)
unset(S)
