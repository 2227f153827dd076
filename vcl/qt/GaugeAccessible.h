#pragma once
// Screen readers and GUI test robots read TGauge as a progress bar whose current value is the
// gauge's position.

#include <QAccessibleWidget>

class TGauge;

class TGaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit TGaugeAccessible(QWidget* gauge);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text t) const override;

  QVariant currentValue() const override;
  /// The gauge is an indicator: assistive technology may read it, not move it.
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

 private:
  const TGauge* gauge() const;
};

/// Registers the interface's factory with Qt's accessibility framework; safe to call repeatedly.
void InstallGaugeAccessibility();
