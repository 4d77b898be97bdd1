#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace ipp {

// What an answer may hold before libcups builds it. libcups keeps every name and text of every
// answer in one string pool for the whole program, whose cost grows with the square of the
// different strings in it: an answer of 600,000 different names, well within the length bound,
// would take seconds to build and more to free. Real answers hold a few hundred different names
// (a queue's job names are its largest share: CUPS keeps 500 jobs by default).
struct AnswerBounds {
  int attributes = 2'000'000;        // a queue of 100,000 jobs holds some 900,000
  int valuesPerAttribute = 100'000;  // a printer's longest lists hold a few hundred
  int differentStrings = 50'000;     // names and texts, each counted once
};

// Reads the IPP message in `bytes` only as far as its counts go, in time that grows with its
// length: why it is beyond `bounds`, or none when it is within them (or not IPP: the parser then
// says so).
std::optional<QString> BeyondBounds(QByteArrayView bytes, const AnswerBounds& bounds = {});

}  // namespace ipp
