/*
 * Builds a tabbed settings dialog from an editor. There is one scrolling tab per page the editor
 * names, filled with that page's controls through EditorWidgets, plus frames, notes and a few
 * extra widgets for particular pages. EditorWidgets reports edits through Changed, which runs
 * UpdateButtons to recompute Save, the own-scheme button and the GPS text from the editor.
 * Standard settings and the sound test are passed to the sink's HandBack after the dialog is made
 * busy, and their follow-up clears busy again. Save and Cancel only accept or reject.
 */
#include "SettingsForm.h"

#include "EditorWidgets.h"
#include "SpeedForm.h"

#include "records/EepromTables.h"
#include "seams/ReportSink.h"
#include "settings/PelkorSettingsEditor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

using P = PelkorSettingsEditor;

// Groups that frame a run of controls on their page, with the note they carry.
struct Frame {
    // Control ids: a group opens at first and closes after last, as long as both lie on the page
    // being built.
    int first;
    int last;
    const char* title;
    const char* note;
};

const Frame Frames[] = {
    {P::HideMode0, P::HideIsa, "Dölj Visningslägen",
     "Om det blir många visningslägen att bläddra mellan, så kan du dölja de som är för dig ointressant genom att "
     "markera rutorna nedan"},
    {P::MinLogMoving, P::SecondsTriggerLogger, "Justeringar för att skydda mot falskloggningar",
     "Justera ovanstående värden om du har problem med att du får falska loggningar när bilen står parkerad med ström "
     "kopplad till enheten"},
};

// Asked before standard settings replace what the window shows.
const QString StandardQuestion = QStringLiteral(
    "Inställningarna i fönstret återställs till standardinställningarna. Inget skrivs till enheten förrän du "
    "sparar. Vill du fortsätta?");

QLabel* Note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The own-scheme button, sound list, Play button and GPS label start null. BuildPage creates them
// only for the pages that need them, which is why UpdateButtons checks them.
TSettingsForm::TSettingsForm(PelkorSettingsEditor& editor, ReportSink& sink, QWidget* parent)
    : QDialog(parent)
    , PageControl(new QTabWidget(this))
    , Button_Save(new QPushButton(QStringLiteral("Spara gjorda inställningar"), this))
    , Button_Cancel(new QPushButton(QStringLiteral("Avbryt"), this))
    , Button_Standard(new QPushButton(QStringLiteral("Standardinställningar"), this))
    , Button_OwnScheme(nullptr)
    , ComboBox_TestSound(nullptr)
    , Button_Play(nullptr)
    , Label_GpsInfo(nullptr)
    , Controls(new EditorWidgets(editor, this))
    , Editor(editor)
    , Sink(sink)
{
    setWindowTitle(QStringLiteral("Inställningar"));
    resize(760, 680);
    for (const QString& page : editor.Pages())
        PageControl->addTab(BuildPage(page), page);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_Standard);
    buttons->addStretch();
    buttons->addWidget(Button_Save);
    buttons->addWidget(Button_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    Button_Save->setAutoDefault(false);
    Button_Standard->setAutoDefault(false);
    connect(Button_Save, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_Standard, &QPushButton::clicked, this, &TSettingsForm::StandardClick);
    // Set before Refresh is called, so any change Refresh reports already reaches UpdateButtons.
    Controls->Changed = [this] { UpdateButtons(); };
    Controls->Refresh();
    PageControl->setCurrentIndex(0);
    Button_Cancel->setFocus();
}

QWidget* TSettingsForm::BuildPage(const QString& page)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    // Where the next control goes: the page itself, or an open group box between a frame's first
    // and last id.
    QVBoxLayout* target = layout;
    QWidget* targetParent = content;
    const Frame* open = nullptr;
    // Every control id is scanned for each page, and only those the editor assigns to this page
    // are kept.
    for (int id = 0; id < P::ControlCount; ++id) {
        if (Editor.Info(id).page != page)
            continue;
        for (const Frame& frame : Frames) {
            if (frame.first == id) {
                auto* group = new QGroupBox(QString::fromUtf8(frame.title), content);
                target = new QVBoxLayout(group);
                targetParent = group;
                open = &frame;
                layout->addWidget(group);
                // The hide-modes frame carries its note at the top inside the group. The other
                // frame adds its note under the group once the group closes.
                if (id == P::HideMode0)
                    target->addWidget(Note(QString::fromUtf8(frame.note), group));
            }
        }
        // The control goes into the open group if there is one, otherwise onto the page.
        Controls->Add(id, target, targetParent);
        // After the last id of a frame, later controls go back onto the page layout.
        if (open && open->last == id) {
            if (id != P::HideIsa)
                layout->addWidget(Note(QString::fromUtf8(open->note), content));
            target = layout;
            targetParent = content;
            open = nullptr;
        }
        // The own-scheme button follows the scheme control directly, outside any group.
        if (id == P::Scheme) {
            Button_OwnScheme = new QPushButton(QStringLiteral("Konfigurera egen inställning"), content);
            Button_OwnScheme->setAutoDefault(false);
            connect(Button_OwnScheme, &QPushButton::clicked, this, &TSettingsForm::OwnSchemeClick);
            layout->addWidget(Button_OwnScheme);
        }
    }
    if (page == QStringLiteral("Ljudinställningar")) {
        auto* group = new QGroupBox(QStringLiteral("Testa ljudet"), content);
        auto* inner = new QVBoxLayout(group);
        inner->addWidget(Note(QStringLiteral("Välj önskat ljud i listan nedan och tryck på spela"), group));
        ComboBox_TestSound = new QComboBox(group);
        for (const char* name : SoundNames)
            ComboBox_TestSound->addItem(QString::fromUtf8(name));
        // No sound is selected at first, and Play stays disabled until an entry is chosen.
        ComboBox_TestSound->setCurrentIndex(-1);
        Button_Play = new QPushButton(QStringLiteral("Spela"), group);
        Button_Play->setEnabled(false);
        Button_Play->setAutoDefault(false);
        inner->addWidget(ComboBox_TestSound);
        inner->addWidget(Button_Play);
        layout->addWidget(group);
        connect(ComboBox_TestSound, &QComboBox::currentIndexChanged, this,
                [this](int index) { Button_Play->setEnabled(index >= 0); });
        connect(Button_Play, &QPushButton::clicked, this, &TSettingsForm::PlayClick);
    }
    if (page == QStringLiteral("GPS/GNSS")) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("GPS/GNSS modul:"), content));
        Label_GpsInfo = new QLabel(Editor.GpsInfo, content);
        row->addWidget(Label_GpsInfo, 1);
        // Inserted at index 0, so the GPS module row sits above the page's controls; UpdateButtons
        // keeps its text current.
        layout->insertLayout(0, row);
    }
    // The stretch keeps the controls packed at the top when the page is taller than they are.
    layout->addStretch();
    scroll->setWidget(content);
    return scroll;
}

void TSettingsForm::UpdateButtons()
{
    Button_Save->setEnabled(Editor.SaveAllowed());
    if (Button_OwnScheme)
        Button_OwnScheme->setEnabled(int(Editor.Value(P::Scheme)) == P::OwnScheme);
    if (Label_GpsInfo)
        Label_GpsInfo->setText(Editor.GpsInfo);
}

void TSettingsForm::OwnSchemeClick()
{
    TSpeedForm speed(Editor, this);
    // Only an accepted speed form calls CopyBack.
    if (speed.exec() == QDialog::Accepted)
        speed.CopyBack();
}

void TSettingsForm::StandardClick()
{
    QMessageBox question(QMessageBox::Question, windowTitle(), StandardQuestion, QMessageBox::Yes | QMessageBox::No,
                         this);
    // No is the default, so a stray Enter leaves the window's settings untouched.
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes)
        return;
    // The PIN is asked for first when the logbook is protected; without it nothing changes.
    // Either way the widgets show what the editor holds afterwards.
    SetBusy(true);
    // The first callback does the work and the second clears busy and refreshes the widgets, so
    // they always end up matching the editor.
    Sink.HandBack(this, [this] { Editor.RequestStandardSettings(); },
                  [this] {
                      SetBusy(false);
                      Controls->Refresh();
                  });
}

void TSettingsForm::PlayClick()
{
    const int sound = ComboBox_TestSound->currentIndex();
    // Held in a shared pointer so both callbacks, each holding a copy, read and write the same
    // flag.
    const auto played = std::make_shared<bool>(false);
    SetBusy(true);
    Sink.HandBack(this, [this, sound, played] { *played = Editor.PlaySound(sound); },
                  [this, played] {
                      SetBusy(false);
                      // A sound the device did not play is only logged, not shown in a message
                      // box.
                      if (!*played)
                          Sink.Log(QStringLiteral("Enheten spelade inte ljudet."));
                  });
}

void TSettingsForm::SetBusy(bool busy)
{
    // Busy disables the pages and every button. On release, Save is recomputed by UpdateButtons
    // rather than simply re-enabled.
    PageControl->setEnabled(!busy);
    Button_Cancel->setEnabled(!busy);
    Button_Standard->setEnabled(!busy);
    if (busy) {
        Button_Save->setEnabled(false);
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        UpdateButtons();
    }
}
