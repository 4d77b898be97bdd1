#pragma once

// What the tests against misbehaving servers measure of memory, and how the sanitizers change it.

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cstring>
#include <fstream>

namespace testing_support {

// The most this process's memory grows by between its creation and now, in MiB.
class MemoryGrowth {
 public:
  MemoryGrowth() : start_(Field("VmRSS:")) {
    // Makes the peak the present, so that what came before does not count.
    std::ofstream("/proc/self/clear_refs") << "5";
  }
  qint64 MiB() const { return (Field("VmHWM:") - start_) / 1024; }

 private:
  static qint64 Field(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith(name))
        return line.mid(static_cast<qsizetype>(std::strlen(name))).trimmed().split(' ').front().toLongLong();
    return 0;
  }
  qint64 start_;
};

// AddressSanitizer keeps more for each allocation, the stacks of allocations (over a run of
// minutes up to some 128 MiB more) and up to 256 MiB of freed memory;
// ThreadSanitizer keeps a shadow of all the memory the program touches. Both run the program
// several times slower: a hundred thousand jobs take about 3 seconds in the release build, 11
// with AddressSanitizer and 30 with ThreadSanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kScale = 3, kFreedMiB = 256, kSlowdown = 3, kStacksMiB = 128;
#elif defined(__SANITIZE_THREAD__)
constexpr qint64 kScale = 8, kFreedMiB = 0, kSlowdown = 8, kStacksMiB = 0;
#else
constexpr qint64 kScale = 1, kFreedMiB = 0, kSlowdown = 1, kStacksMiB = 0;
#endif

}  // namespace testing_support
