#include "EditorWidgets.h"

#include "settings/EditorControls.h"
#include "settings/SettingsUnits.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolTip>

#include <algorithm>

EditorWidgets::EditorWidgets(SettingsEditorBase& edited, QObject* parent)
    : QObject(parent)
    , editor(edited)
{
}

QWidget* EditorWidgets::Widget(int id) const
{
    const auto it = widgets.find(id);
    return it == widgets.end() ? nullptr : it->second;
}

QWidget* EditorWidgets::Label(int id) const
{
    const auto it = labels.find(id);
    return it == labels.end() ? nullptr : it->second;
}

namespace {

// Enough of a combo box's current item to recognise it.
constexpr int MinimumComboCharacters = 12;

// A label that wraps its text where the page is narrow, yet asks for room for one line: a dialog
// without a scroll area keeps its natural width, a page in one never needs to scroll sideways.
class WrappingLabel : public QLabel {
public:
    WrappingLabel(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        setWordWrap(true);
    }

    QSize sizeHint() const override
    {
        const int oneLine = fontMetrics().horizontalAdvance(text()) + 2 * (margin() + frameWidth()) + 1;
        return {std::max(QLabel::sizeHint().width(), oneLine), heightForWidth(oneLine)};
    }
};

// A check box or radio button whose text wraps: Qt's own never wraps, and a long text would make
// the page wider than the dialog. The text is a label beside the box; clicking it clicks the box.
class ClickThrough : public QObject {
public:
    explicit ClickThrough(QAbstractButton* target)
        : QObject(target)
        , button(target)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && button->isEnabled()
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            button->setFocus(Qt::MouseFocusReason);
            button->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* button;
};

// Puts button and its wrapping text side by side in layout; returns the text's label.
QLabel* WithWrappingText(QAbstractButton* button, const QString& text, QBoxLayout* layout, QWidget* parent)
{
    button->setAccessibleName(text);
    auto* label = new WrappingLabel(text, parent);
    label->installEventFilter(new ClickThrough(button));
    auto* row = new QHBoxLayout;
    row->addWidget(button, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    layout->addLayout(row);
    return label;
}

} // namespace

void EditorWidgets::Add(int id, QBoxLayout* layout, QWidget* parent)
{
    const ControlInfo& info = editor.Info(id);
    const auto label = [&] {
        auto* l = new WrappingLabel(info.name, parent);
        layout->addWidget(l);
        labels[id] = l;
    };
    switch (info.kind) {
    case ControlKind::Check: {
        auto* box = new QCheckBox(parent);
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { Take(id, on ? 1 : 0); });
        labels[id] = WithWrappingText(box, info.name, layout, parent);
        widgets[id] = box;
        break;
    }
    case ControlKind::Spin:
        label();
        if (info.decimals == 0) {
            auto* spin = new QSpinBox(parent);
            spin->setRange(int(info.min), int(info.max));
            spin->setSingleStep(int(info.step));
            connect(spin, &QSpinBox::valueChanged, this, [this, id](int v) { Take(id, v); });
            layout->addWidget(spin);
            widgets[id] = spin;
        } else {
            auto* spin = new QDoubleSpinBox(parent);
            spin->setRange(info.min, info.max);
            spin->setSingleStep(info.step);
            spin->setDecimals(info.decimals);
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this, id](double v) { Take(id, v); });
            layout->addWidget(spin);
            widgets[id] = spin;
        }
        break;
    case ControlKind::Choice: {
        label();
        auto* combo = new QComboBox(parent);
        combo->addItems(info.items);
        // As wide as the page allows, not as wide as the longest item: the list shows them whole.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(MinimumComboCharacters);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, id](int index) {
            if (index >= 0)
                Take(id, index);
        });
        layout->addWidget(combo);
        widgets[id] = combo;
        break;
    }
    case ControlKind::Radio: {
        auto* group = new QGroupBox(info.name, parent);
        auto* inner = new QVBoxLayout(group);
        auto* buttons = new QButtonGroup(group);
        for (int i = 0; i < info.items.size(); ++i) {
            auto* radio = new QRadioButton(group);
            buttons->addButton(radio, i);
            WithWrappingText(radio, info.items[i], inner, group);
        }
        connect(buttons, &QButtonGroup::idToggled, this, [this, id](int index, bool on) {
            if (on)
                Take(id, index);
        });
        layout->addWidget(group);
        widgets[id] = group;
        break;
    }
    }
    Show(id);
}

void EditorWidgets::Take(int id, double value)
{
    if (refreshing)
        return;
    QString why;
    if (!editor.Set(id, value, &why)) {
        // Refused (a PIN not given, a value another control decides): the widget goes back to
        // what the editor holds and says why where the owner is looking.
        Show(id);
        if (QWidget* widget = Widget(id))
            QToolTip::showText(widget->mapToGlobal(widget->rect().center()), why, widget);
        return;
    }
    UpdateEnabling();
    if (Changed)
        Changed();
}

void EditorWidgets::Show(int id)
{
    QWidget* widget = Widget(id);
    const double value = editor.Value(id);
    const bool wasRefreshing = refreshing;
    refreshing = true;
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setChecked(value != 0);
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(int(RoundHalfEven(value)));
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(widget)) {
        dspin->setValue(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setCurrentIndex(int(value));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
        // No radio checked at all is a state of its own: exclusivity off while clearing.
        auto* buttons = group->findChild<QButtonGroup*>();
        buttons->setExclusive(false);
        for (int i = 0; i < radios.size(); ++i)
            radios[i]->setChecked(i == int(value));
        buttons->setExclusive(true);
    }
    refreshing = wasRefreshing;
}

void EditorWidgets::UpdateEnabling()
{
    for (const auto& [id, widget] : widgets) {
        const bool enabled = editor.Enabled(id) && !editor.ReadOnly(id);
        widget->setEnabled(enabled);
        if (QWidget* label = Label(id))
            label->setEnabled(enabled);
    }
}

void EditorWidgets::Refresh()
{
    for (const auto& entry : widgets)
        Show(entry.first);
    UpdateEnabling();
    if (Changed)
        Changed();
}
