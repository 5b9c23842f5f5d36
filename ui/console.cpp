/*
 * Keeps the program's one console pointer and builds text output and colour changes on
 * ConsoleLayer's virtual calls. SetConsole must run before Console() is first used.
 */
#include "ui/console.h"

namespace zem {

namespace {
ConsoleLayer* g_console = nullptr;
}

ConsoleLayer& Console() { return *g_console; }
void SetConsole(ConsoleLayer* console) { g_console = console; }

void ConsoleLayer::WriteText(const char* text, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) WriteChar(uint8_t(text[i]));
}

void ConsoleLayer::SetTextColour(uint8_t colour) {
  uint8_t a = TextAttr() & 0x70;
  // Colour 20 on attribute 17h gives 10h + 80h + 04h = 94h.
  if (colour > 15) a |= 0x80;
  SetTextAttr(uint8_t(a | (colour & 0x0F)));
}

void ConsoleLayer::SetBackground(uint8_t colour) {
  SetTextAttr(uint8_t((TextAttr() & 0x8F) | ((colour & 7) << 4)));
}

void ConsoleLayer::LowIntensity() { SetTextAttr(TextAttr() & 0xF7); }

}  // namespace zem
