#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

// A signed 32-bit decimal integer: digits with an optional sign and nothing else (no blanks, no
// other base); none when the text is no such number or does not fit.
std::optional<std::int32_t> DecimalInt32(QStringView text);
