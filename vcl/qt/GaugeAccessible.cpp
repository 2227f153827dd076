#include "GaugeAccessible.h"

#include "Gauge.h"
#include "GaugeScale.h"

TGaugeAccessible::TGaugeAccessible(QWidget* gauge)
    : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

const TGauge* TGaugeAccessible::gauge() const { return static_cast<const TGauge*>(widget()); }

void* TGaugeAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ValueInterface) {
    return static_cast<QAccessibleValueInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QString TGaugeAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) {
    return QString::fromStdString(vcl::GaugeText(gauge()->Progress()));
  }
  return QAccessibleWidget::text(t);
}

QVariant TGaugeAccessible::currentValue() const { return gauge()->Progress(); }

void TGaugeAccessible::setCurrentValue(const QVariant&) {}

QVariant TGaugeAccessible::maximumValue() const { return TGauge::kMaxValue; }

QVariant TGaugeAccessible::minimumValue() const { return TGauge::kMinValue; }

QVariant TGaugeAccessible::minimumStepSize() const { return 1; }

namespace {

QAccessibleInterface* GaugeFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("TGauge") && object != nullptr && object->isWidgetType()) {
    return new TGaugeAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallGaugeAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(GaugeFactory);
    return true;
  }();
  (void)installed;
}
