#pragma once

// Texts cut to what a window can show. A name or a message from a file or a server can be of any
// length; a window title, a box or a menu of that width or height would be of no use, and past
// a certain size the window system refuses it and the program ends.

#include <QString>

namespace text {

// The longest line a window shows: a name at the longest the program keeps it.
inline constexpr qsizetype kShownLineLength = 255;
// The most lines a box shows.
inline constexpr qsizetype kShownLines = 20;
// What stands in for the part of a line or of a text that was cut.
inline constexpr char16_t kEllipsis = u'\u2026';

// One line as a window shows it: unchanged when it is short enough, else cut and ended by the
// ellipsis, at most kShownLineLength characters in all.
QString ShownLine(const QString& line);
// A text of lines (ended by CR, LF or CR LF, which are kept) as a box shows it: every line as
// ShownLine gives it, and after kShownLines lines a last line of the ellipsis.
QString ShownText(const QString& text);

}  // namespace text
