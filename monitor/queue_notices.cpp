// The desktop notices of the watched queues, and the window brought up by a click on one.

#include "monitor/main_unit.h"

#include "monitor/attention_notices.h"

#include <pwd.h>
#include <unistd.h>

namespace {

// The program's user as print servers name job owners: the login name the requests carry.
QString LocalUser() {
  const passwd* user = getpwuid(geteuid());
  return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

}  // namespace

void TMain::StartNotices() {
  Attention = std::make_unique<AttentionNotices>(LocalUser(), [this](const QString& queue) { ShowQueue(queue); });
}

void TMain::ShowQueue(const QString& fullName) {
  showNormal();
  raise();
  activateWindow();
  for (TTreeNode* node = TreeView1->TopNode(0); node; node = node->NextSibling())
    if (QueueData(node)->FullName.compare(fullName, Qt::CaseInsensitive) == 0) {
      TreeView1->setCurrentItem(node);
      return;
    }
}
