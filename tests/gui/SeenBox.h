#pragma once
// What a test saw of a message box while it was up: caption, text, icon and buttons in the order
// the user sees them.

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

// The visible buttons of `box`, from left to right.
inline QList<QPushButton*> ButtonsLeftToRight(QMessageBox* box) {
  QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
  buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                               [](QPushButton* b) { return !b->isVisible(); }),
                buttons.end());
  std::sort(buttons.begin(), buttons.end(), [box](QPushButton* a, QPushButton* b) {
    return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
  });
  return buttons;
}

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;

  // Records `w`, which must be a message box; false when it is not one.
  bool Record(QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box == nullptr) return false;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons.clear();
    for (QPushButton* b : ButtonsLeftToRight(box)) buttons << b->text();
    return true;
  }
};
