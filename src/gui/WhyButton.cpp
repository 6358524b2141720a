#include "WhyButton.h"

#include "doctor/ConnectionDiagnosis.h"
#include "flows/DoctorWords.h"

#include <utility>

WhyButton::WhyButton(InstallationSettings installation, std::function<void(const QString&)> log, QWidget* parent)
    : QPushButton(tr("Varför?"), parent)
    , Installation(std::move(installation))
    , LogLine(std::move(log))
{
    setObjectName(QStringLiteral("WhyButton"));
    setFlat(true);
    // A link in the status bar: it must look like something to click, not like more status text.
    setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; border: none; "
                                 "padding: 0 6px; }"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Visa varför ingen enhet hittas och vad som kan göras"));
    hide();
    connect(this, &QPushButton::clicked, this, &WhyButton::Explain);
}

void WhyButton::Explain()
{
    // Only files are read (sysfs, /proc, udev's records): quick, and nothing reaches the device.
    for (const Finding& finding : DiagnoseConnection(GatherConnectionFacts(DoctorRootsOf(Installation)))) {
        for (const QString& line : FindingLines(finding))
            LogLine(line);
    }
}
