/*
 * Drives the dialog's widgets with clicks and keys sent through QTest. A click on the main
 * window's button brings the dialog up, so what happens inside is registered before that click;
 * the other helpers work on a form already made.
 */
#include "tests/platform/ipp/dialog_driving.h"

#include "tests/platform/nwlib/browse_tree_probe.h"
#include "tests/support/tree_clicks.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace testing_support {

void WhileDialogShown(TMain& main, ModalAnswerer& answers, const std::function<void()>& inside) {
  answers.Then([inside](const ui::ModalWindow& dialog) {
    inside();
    ModalAnswerer::Dismiss(dialog);
  });
  main.AddQueueButton->click();
}

QStringList TreeListItems(const TAddQueueForm& form) {
  QStringList items;
  for (int i = 0; i < form.NWTreeList->count(); ++i) items << form.NWTreeList->itemText(i);
  return items;
}

void ChooseTreeByKeys(TAddQueueForm& form, int index) {
  // The index must be below the item count: Down stops at the last item, and the loop would then
  // never end.
  form.NWTreeList->setFocus();
  while (form.NWTreeList->currentIndex() < index) QTest::keyClick(form.NWTreeList, Qt::Key_Down);
}

void DoubleClickQueue(TAddQueueForm& form, const QString& queue) {
  QTreeWidgetItem* node = FindNode(*form.NWQTreeView, {queue});
  ASSERT_NE(node, nullptr) << queue.toStdString();
  QWidget* viewport = form.NWQTreeView->viewport();
  const QPoint at = LabelPoint(*form.NWQTreeView, node);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  // The double click may have closed the dialog, which then gets no release.
  if (form.isVisible()) QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

}  // namespace testing_support
