#pragma once

#include <QString>

// The two notations of directory names: dotted (".xx.yy.zz", the object first) and NDS path
// ("NDS:\\Tree\zz\yy\xx", from the top of the tree down).

// The path of a dotted name in a tree; the empty text when the tree or the name is empty.
QString DottedToNDSPath(const QString& tree, const QString& dotted);

// The dotted name of a path, without a leading dot.
QString NDSPathToDotted(const QString& path);

// A text cut to at most `length` characters without splitting a character in two.
QString CutText(const QString& text, qsizetype length);
