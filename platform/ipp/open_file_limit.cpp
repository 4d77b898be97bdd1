/*
 * Raises the process's soft limit on open files to its hard limit, which needs no privilege. On
 * failure the old limit stays.
 */
#include "platform/ipp/open_file_limit.h"

#include <QLoggingCategory>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace ipp {
namespace {

// Messages below fatal stay silent unless logging rules enable them.
Q_LOGGING_CATEGORY(LimitLog, "spoolwarden.ipp", QtFatalMsg)

}  // namespace

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
    qCInfo(LimitLog).noquote() << "The open files stay limited to" << before << ":" << std::strerror(errno);
}

}  // namespace ipp
