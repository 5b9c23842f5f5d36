// The terminal modes a child program switches on the real terminal that a
// screen drawing does not carry: cursor and keypad keys, mouse reports,
// bracketed paste, focus reports, origin mode, auto-wrap, the scroll region,
// the character sets, the cursor style and the window title. TermModes
// reads them from the child's output (it records the mode switches only;
// the screen itself is libvterm's), so that a pop-up can put the terminal
// into plain modes for itself and give the child its own back afterwards.
#pragma once
#include <stddef.h>

#include <map>
#include <string>

namespace zem {

class TermModes {
 public:
  void Feed(const char* bytes, size_t count);
  // The sequences that put the terminal into the modes a drawing and key
  // reading of our own expects (what the child changed, set back).
  std::string Plain(bool drawing_only = false) const;
  // The sequences that give the terminal the child's modes again; the
  // cursor is left at the top left when a scroll region is set.
  std::string Child(bool drawing_only = false) const;
  // drawing_only: just the modes that change where and how a drawing
  // lands (origin mode, the scroll region, the character sets), for a
  // redraw while the child's other modes stay on.
  // Whether origin mode is on and the scroll region's top row (1-based),
  // for placing the cursor after Child().
  bool OriginMode() const;
  // What ends a control sequence or string that the child's output left
  // unfinished on the terminal (and a UTF-8 character begun), so that
  // what zemtsr writes next is taken as it is meant: ST for a string,
  // then CAN.
  std::string Abort() const;
  int RegionTop() const { return region_top_; }

 private:
  void Csi(char final);
  void Esc(char final);

  enum State { kGround, kEsc, kEscInter, kCsi, kString, kStringEsc };
  State state_ = kGround;
  std::string params_;   // of the sequence being read
  char inter_ = 0;       // its intermediate or private marker
  std::string string_;   // OSC being read
  bool osc_ = false;

  std::map<int, bool> dec_;  // DEC private modes the child set or reset
  bool app_keypad_ = false;
  char charset_[2] = {'B', 'B'};  // G0, G1
  bool shifted_ = false;          // SO: G1 in use
  int region_top_ = 0, region_bottom_ = 0;  // 0: no region set
  std::string cursor_style_;  // the last DECSCUSR, empty: never set
  std::string title_;         // the last OSC 0 or 2, empty: never set
};

}  // namespace zem
