#pragma once

// Texts from a server made safe to show. A job's name or a queue's description is whatever the
// server sends: a line break in it would cut a tree row or add lines to a box, a NUL would end it
// early in some window systems, and a right-to-left override would show "exe.jpg" for a name that
// ends in "gpj.exe". Such characters are shown as a stand-in instead.

#include <QString>

namespace text {

// What stands in for a character that is not shown: the replacement character, which every font
// the program may fall back to draws and which readers know as "a character that cannot be shown".
// The Control Pictures (U+2400...) would name the control, but exist only for C0 and DEL and are
// missing from many fonts, where they would show as an empty box.
inline constexpr char16_t kStandIn = u'\uFFFD';

// `text` with every control character (C0, DEL, C1), the line and paragraph separators, and the
// bidirectional marks, embeddings, overrides and isolates replaced by kStandIn, one for one (the
// length stays); every other character stays as it was.
QString SafeText(const QString& text);

}  // namespace text
