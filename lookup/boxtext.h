// Code page 437 double-line frame characters, for the framed messages the
// programs write as string literals: BOX_H<n> is n horizontal lines.
#pragma once

#define BOX_TL "\xC9"
#define BOX_TR "\xBB"
#define BOX_BL "\xC8"
#define BOX_BR "\xBC"
#define BOX_V "\xBA"
#define BOX_H1 "\xCD"
#define BOX_H4 BOX_H1 BOX_H1 BOX_H1 BOX_H1
#define BOX_H20 BOX_H4 BOX_H4 BOX_H4 BOX_H4 BOX_H4
#define BOX_H44 BOX_H20 BOX_H20 BOX_H4
#define BOX_H51 BOX_H20 BOX_H20 BOX_H4 BOX_H4 BOX_H1 BOX_H1 BOX_H1
#define BOX_H52 BOX_H20 BOX_H20 BOX_H4 BOX_H4 BOX_H4
