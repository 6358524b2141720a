#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <vector>

class QBoxLayout;
class QWidget;
class SettingsEditorBase;

// Builds the widgets of a settings editor's controls and keeps them and the editor in step: every
// change the owner makes goes through the editor (which may refuse it, and then the widget shows
// the editor's value again), and after every change the enabling of all widgets is renewed.
class EditorWidgets : public QObject {
    Q_OBJECT
public:
    EditorWidgets(SettingsEditorBase& editor, QObject* parent = nullptr);

    // Adds the widget of control id (label included) to layout.
    void Add(int id, QBoxLayout* layout, QWidget* parent);
    // Shows the editor's values and enabling in every widget built.
    void Refresh();
    // The widget of a control (its check box, spin box, combo box or group box).
    QWidget* Widget(int id) const;
    // The label beside a spin or combo box, or a check box's text, if it has one.
    QWidget* Label(int id) const;

    // Called after every change that the editor took, and after Refresh.
    std::function<void()> Changed;

private:
    SettingsEditorBase& editor;
    std::map<int, QWidget*> widgets;
    std::map<int, QWidget*> labels;
    bool refreshing = false;

    void Take(int id, double value);
    void Show(int id);
    void UpdateEnabling();
};
