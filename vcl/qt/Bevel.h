#pragma once

#include <QWidget>

/// The class library's bevel in its "top line" shape: an etched line (dark over light) along the
/// top edge of its box, the rest of the box left empty.
class TBevel : public QWidget {
 public:
  explicit TBevel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
