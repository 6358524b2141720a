/*
 * Keeps max and value as doubles with value clamped into 0..max, maps their ratio onto the base
 * bar's integer range 0..Steps, and prints the percentage from the doubles themselves.
 */
#include "ValueProgressBar.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

TValueProgressBar::TValueProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    setRange(0, Steps);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    ShowPosition();
}

void TValueProgressBar::SetMax(double newMax)
{
    max = std::max(newMax, 0.0);
    value = std::clamp(value, 0.0, max);
    ShowPosition();
}

void TValueProgressBar::SetValue(double newValue)
{
    value = std::clamp(newValue, 0.0, max);
    ShowPosition();
}

void TValueProgressBar::Reset()
{
    max = 100;
    value = 0;
    ShowPosition();
}

QString TValueProgressBar::text() const
{
    const QLocale locale;
    const double percent = max > 0 ? value / max * 100 : 0;
    // A number and its unit stay on one line.
    return locale.toString(percent, 'f', 1) + QChar(QChar::Nbsp) + locale.percent();
}

void TValueProgressBar::ShowPosition()
{
    // Example: value 1 of max 3 gives lround(3333.33) = 3333 steps; with max 0 the bar stays at 0
    // and the text reads 0.0 %.
    const int position = max > 0 ? static_cast<int>(std::lround(value / max * Steps)) : 0;
    if (position == QProgressBar::value())
        update(); // the text may have changed although the position did not
    else
        setValue(position);
}
