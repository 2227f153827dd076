#include "Bevel.h"

#include <QPainter>

TBevel::TBevel(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void TBevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  painter.setPen(pal.color(QPalette::Dark));
  painter.drawLine(0, 0, width() - 1, 0);
  painter.setPen(pal.color(QPalette::Light));
  painter.drawLine(0, 1, width() - 1, 1);
}
