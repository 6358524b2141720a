#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>
#include <utility>

namespace {

// Contexts Qt has renamed since some distributions' Swedish catalogue was made: the standard
// buttons moved from QDialogButtonBox to QPlatformTheme, the text views' menus from QTextControl
// to QWidgetTextControl, the file types from QFileDialog to QAbstractFileIconProvider. The texts
// themselves are the same.
constexpr std::pair<const char*, const char*> RenamedContexts[] = {
    {"QPlatformTheme", "QDialogButtonBox"},
    {"QWidgetTextControl", "QTextControl"},
    {"QAbstractFileIconProvider", "QFileDialog"},
};

// What the file dialog shows that such a catalogue has no Swedish for at all.
struct Text {
    const char* context;
    const char* source;
    const char* swedish;
};
constexpr Text MissingTexts[] = {
    {"QFileDialog", "Look in:", "Leta i:"},
    {"QFileDialog", "&New Folder", "&Ny mapp"},
    {"QFileSystemModel", "Computer", "Dator"},
    {"QAbstractFileIconProvider", "Folder", "Mapp"},
    {"QAbstractFileIconProvider", "%1 File", "%1-fil"},
};

class QtCatalogue : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!text.isEmpty() || context == nullptr || sourceText == nullptr)
            return text;
        for (const auto& [now, before] : RenamedContexts) {
            if (std::strcmp(context, now) == 0)
                text = QTranslator::translate(before, sourceText, disambiguation, n);
        }
        if (!text.isEmpty())
            return text;
        for (const Text& missing : MissingTexts) {
            if (std::strcmp(context, missing.context) == 0 && std::strcmp(sourceText, missing.source) == 0)
                return QString::fromUtf8(missing.swedish);
        }
        return text;
    }
};

bool Install(QCoreApplication& app, const QString& name)
{
    auto* catalogue = new QtCatalogue(&app);
    if (catalogue->load(QLocale(QLocale::Swedish, QLocale::Sweden), name, QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(catalogue))
        return true;
    delete catalogue;
    return false;
}

} // namespace

bool LoadQtSwedish(QCoreApplication& app)
{
    // "qt" names the catalogue of Qt's widgets (on newer systems a list of the per-module
    // catalogues, which the translator follows); the browser engine's menus have their own, where
    // the system has it.
    Install(app, QStringLiteral("qtwebengine"));
    return Install(app, QStringLiteral("qt"));
}
