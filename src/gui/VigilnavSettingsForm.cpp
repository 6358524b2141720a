/*
 * Builds the dialog from the editor: EditorWidgets adds one control for each id from 0 to Count()
 * - 1 that the model has, in id order, followed by the save and cancel buttons.
 */
#include "VigilnavSettingsForm.h"

#include "EditorWidgets.h"

#include "settings/VigilnavSettingsEditor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TVigilnavSettingsForm::TVigilnavSettingsForm(VigilnavSettingsEditor& editor, QWidget* parent)
    : QDialog(parent)
    , Button_Save(new QPushButton(QStringLiteral("Spara gjorda inställningar"), this))
    , Button_Cancel(new QPushButton(QStringLiteral("Avbryt"), this))
    , Controls(new EditorWidgets(editor, this))
{
    setWindowTitle(editor.Caption());
    auto* layout = new QVBoxLayout(this);
    for (int id = 0; id < editor.Count(); ++id) {
        if (editor.Present(id))
            Controls->Add(id, layout, this);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Save);
    buttons->addWidget(Button_Cancel);
    layout->addLayout(buttons);
    Button_Save->setAutoDefault(false);
    connect(Button_Save, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after every Add, so the new controls show the editor's current values.
    Controls->Refresh();
    Button_Cancel->setFocus();
}
