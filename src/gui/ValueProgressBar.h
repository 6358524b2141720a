#pragma once

#include <QProgressBar>

// A progress bar whose maximum and value are floating point and whose text is the share done, as a
// percentage with one decimal in the user's locale. QProgressBar counts in integers, so the
// position is kept in a fixed number of steps.
class TValueProgressBar : public QProgressBar {
public:
    static constexpr int Steps = 10000;

    explicit TValueProgressBar(QWidget* parent = nullptr);

    // The value is kept inside 0..Max, as a range control does.
    void SetMax(double newMax);
    void SetValue(double newValue);
    // Empty again: nothing done, nothing to do.
    void Reset();
    double Max() const { return max; }
    double Value() const { return value; }

    QString text() const override;

private:
    void ShowPosition();

    double max = 100;
    double value = 0;
};
