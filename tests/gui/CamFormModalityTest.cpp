#include "CamForm.h"
#include "RecordingSink.h"
#include "VirtualDisplay.h"

#include "app/UserSettings.h"
#include "cameras/PersonalCams.h"
#include "database/RecordConversions.h"
#include "device/VigilnavPelkor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>

// GCC says AddressSanitizer is on with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define PELKOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELKOR_ASAN 1
#endif
#endif
#if defined(PELKOR_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

// The positions dialog keeps the main window behind it from taking input for as long as it is
// open, also once its map view draws. On a desktop the view draws through OpenGL, which the
// offscreen platform of the other window tests does not have, so this test runs on an X server
// of its own.
class CamFormModalityTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RecordingSink sink;

private slots:
    void theMainWindowTakesNoInputWhileTheDialogShowsItsMap();
};

namespace {

constexpr int Generous = 20000;

// What the dialog was like once its map view drew, seen from inside its own event loop.
struct WhileOpen {
    bool drawing = false;
    QWindow* modal = nullptr;
};

// A click as the window system delivers it, to the window rather than straight to the widget, so
// that Qt's modal blocking applies.
void ClickThroughWindow(QWidget* widget)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
}

bool MapViewDraws(const TCamForm& form)
{
    return form.WebBrowserMac1 != nullptr && !form.WebBrowserMac1->findChildren<QWidget*>().isEmpty() &&
           form.windowHandle() != nullptr && form.windowHandle()->isExposed();
}

} // namespace

void CamFormModalityTest::theMainWindowTakesNoInputWhileTheDialogShowsItsMap()
{
    TVigilPelkor ab;
    ab.IsPelkor = true;
    ab.WebServer = QStringLiteral("https://127.0.0.1:1/");
    ab.PersonalCamList = {KameraPosToFileRecord(KameraPos{57.41932f, 11.5798f, 50, 0x03})};
    ab.NumPC = 1;
    UserSettings settings(dir.filePath(QStringLiteral("PelkorLoader.ini")));

    QWidget main;
    auto* button = new QPushButton(QStringLiteral("Uppdatera"), &main);
    int clicks = 0;
    connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    ClickThroughWindow(button);
    QCOMPARE(clicks, 1);

    // The dialog is kept for the whole run: every showing is modal, not only the first.
    auto* form = new TCamForm(settings, sink, &main);
    for (int showing = 1; showing <= 2; ++showing) {
        form->Prepare(ab, {true, 50});
        WhileOpen seen;
        QTimer::singleShot(0, form, [&] {
            seen.drawing = QTest::qWaitFor([&] { return MapViewDraws(*form); }, Generous);
            seen.modal = QGuiApplication::modalWindow();
            // One of the dialog's own warnings comes and goes; Qt then works out anew which
            // windows the open dialogs block.
            QMessageBox warning(QMessageBox::Warning, form->windowTitle(), QStringLiteral("Varning"), QMessageBox::Ok,
                                form);
            QTimer::singleShot(0, &warning, &QMessageBox::accept);
            warning.exec();
            ClickThroughWindow(button);
            form->reject();
        });
        form->exec();
        QVERIFY2(seen.drawing, qPrintable(QStringLiteral("showing %1").arg(showing)));
        QCOMPARE(clicks, 1);
        QCOMPARE(seen.modal, form->windowHandle());
    }
}

int main(int argc, char** argv)
{
    const VirtualDisplay display;
    if (!display.Running()) {
        std::fprintf(stderr, "%s\n", qPrintable(display.Error()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    CamFormModalityTest test;
    const int failures = QTest::qExec(&test, argc, argv);
#if defined(PELKOR_ASAN)
    // Leaks are looked for now, while the system's OpenGL driver is still loaded: it goes with the
    // display connection, and what it held can then no longer be told apart from a leak of ours.
    __lsan_do_leak_check();
#endif
    return failures;
}

#include "CamFormModalityTest.moc"
