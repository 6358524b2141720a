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
// to QWidgetTextControl. The texts themselves are the same.
constexpr std::pair<const char*, const char*> RenamedContexts[] = {
    {"QPlatformTheme", "QDialogButtonBox"},
    {"QWidgetTextControl", "QTextControl"},
};

class QtCatalogue : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        const QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!text.isEmpty() || context == nullptr)
            return text;
        for (const auto& [now, before] : RenamedContexts) {
            if (std::strcmp(context, now) == 0)
                return QTranslator::translate(before, sourceText, disambiguation, n);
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
