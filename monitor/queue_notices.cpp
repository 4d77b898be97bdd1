// The desktop notices of the watched queues, and the window brought up by a click on one.

#include "monitor/main_unit.h"

#include "monitor/attention_notices.h"
#include "platform/network/job_credentials.h"
#include "platform/network/server_wait.h"

#include <QApplication>

void TMain::StartNotices() {
  // Servers name job owners by the login name the requests carry.
  Attention = std::make_unique<AttentionNotices>(network::LoginName(),
                                                 [this](const QString& queue) { ShowQueue(queue); });
  Attention->OfferAuthentication([this](const QString& queue, const QString& job) { AuthenticateJob(queue, job); });
}

TTreeNode* TMain::ShowQueue(const QString& fullName) {
  showNormal();
  raise();
  activateWindow();
  for (TTreeNode* node = TreeView1->TopNode(0); node; node = node->NextSibling())
    if (QueueData(node)->FullName.compare(fullName, Qt::CaseInsensitive) == 0) {
      TreeView1->setCurrentItem(node);
      return node;
    }
  return nullptr;
}

// As Release on the job's menu does. While a menu, a box or another command is open, or the
// queue is being read, the window only comes up with the job selected: nothing else starts
// inside what the user is doing.
void TMain::AuthenticateJob(const QString& queue, const QString& id) {
  TTreeNode* queueNode = ShowQueue(queue);
  if (!queueNode) return;
  TTreeNode* jobNode = nullptr;
  for (int at = 0; at < queueNode->childCount() && !jobNode; ++at)
    if (JobData(queueNode->Child(at))->JobID == id) jobNode = queueNode->Child(at);
  if (!jobNode) return;
  TreeView1->setCurrentItem(jobNode);
  if (MenuOpen || QueueData(queueNode)->Busy || QApplication::activeModalWidget() ||
      QApplication::activePopupWidget() || network::Waiting())
    return;
  // Updates halt while the command runs, as they do for a menu's.
  MenuOpen = true;
  JobAuthenticateClick();
}
