#pragma once

#include <QWidget>

#include "GaugeScale.h"

/// The class library's sample gauge: a horizontal bar from 0 to 100 with a 1-pixel black frame,
/// white inside, a black bar from the left and the percentage centred in inverse colours.
class TGauge : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinValue = vcl::kGaugeMin;
  static constexpr int kMaxValue = vcl::kGaugeMax;

  explicit TGauge(QWidget* parent = nullptr);

  /// The position, always within kMinValue..kMaxValue.
  int Progress() const { return progress_; }
  /// Stores the position clamped to kMinValue..kMaxValue. When the shown percentage changes the
  /// gauge repaints at once, inside the running handler, without waiting for the event loop.
  void SetProgress(int position);
  /// The integer part of 100 x position / range: what the gauge shows.
  int PercentDone() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int progress_ = kMinValue;
};
