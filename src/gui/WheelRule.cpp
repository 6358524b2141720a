/*
 * One event filter on the application, owned by it, watches every combo box and spin box: at
 * polish a wheel focus policy drops to strong focus, and a wheel event for such a box without
 * focus is withheld.
 */
#include "WheelRule.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>

namespace {

bool ChangesOnWheel(QObject* object)
{
    return qobject_cast<QComboBox*>(object) != nullptr || qobject_cast<QAbstractSpinBox*>(object) != nullptr;
}

class WheelNeedsFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && ChangesOnWheel(watched)) {
            auto* box = static_cast<QWidget*>(watched);
            if (box->focusPolicy() == Qt::WheelFocus)
                box->setFocusPolicy(Qt::StrongFocus);
        } else if (event->type() == QEvent::Wheel && ChangesOnWheel(watched)
                   && !static_cast<QWidget*>(watched)->hasFocus()) {
            // Ignored and not delivered: the application hands it on to the box's parents.
            event->ignore();
            // Returning true keeps the box from seeing the event; the ignore flag lets the
            // application pass it to the parent scroll area.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void InstallWheelRule(QCoreApplication& app)
{
    app.installEventFilter(new WheelNeedsFocus(&app));
}
