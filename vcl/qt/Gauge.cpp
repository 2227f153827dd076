#include "Gauge.h"

#include <QAccessible>
#include <QPainter>

#include "GaugeAccessible.h"

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
  InstallGaugeAccessibility();
  setFocusPolicy(Qt::NoFocus);
}

int TGauge::PercentDone() const { return vcl::GaugePercent(progress_); }

void TGauge::SetProgress(int position) {
  const int before = PercentDone();
  progress_ = vcl::ClampGaugePosition(position);
  if (PercentDone() == before) {
    return;
  }
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, progress_);
    QAccessible::updateAccessibility(&event);
  }
  repaint();
}

void TGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect();
  const QRect inside = frame.adjusted(1, 1, -1, -1);

  painter.setPen(Qt::NoPen);
  painter.fillRect(frame, Qt::black);
  painter.fillRect(inside, Qt::white);
  const int barWidth = vcl::GaugeBarWidth(inside.width(), progress_);
  const QRect bar(inside.left(), inside.top(), barWidth, inside.height());
  const QRect rest(inside.left() + barWidth, inside.top(), inside.width() - barWidth,
                   inside.height());
  painter.fillRect(bar, Qt::black);

  // The text is drawn twice, each time clipped to one side of the bar's edge, so every part of it
  // contrasts with what lies beneath.
  const QString text = QString::fromStdString(vcl::GaugeText(progress_));
  painter.setFont(font());
  painter.setClipRect(rest);
  painter.setPen(Qt::black);
  painter.drawText(inside, Qt::AlignCenter, text);
  painter.setClipRect(bar);
  painter.setPen(Qt::white);
  painter.drawText(inside, Qt::AlignCenter, text);
}
