// The tree's expand and collapse events keep a queue's wish to show its jobs in step with the tree.

#include "monitor/main_unit.h"

void TMain::TreeView1Expanded(TTreeNode* node) {
  QueueData(node)->Expanded = true;
  RefreshQueue(node);
}

void TMain::TreeView1Collapsed(TTreeNode* node) {
  QueueData(node)->Expanded = false;
  RefreshQueue(node);
}
