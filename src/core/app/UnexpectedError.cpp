/*
 * Formats an exception_ptr as one line by rethrowing and catching it. A std::exception yields its
 * demangled dynamic type and what(); std::runtime_error("x") becomes "Oväntat fel:
 * std::runtime_error: x".
 */
#include "app/UnexpectedError.h"

#include <QDebug>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QString ReadableTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // A failed demangle (nonzero status) falls back to the raw name; the unique_ptr frees the
    // buffer through free.
    return status == 0 && demangled ? QString::fromUtf8(demangled.get()) : QString::fromUtf8(type.name());
}

} // namespace

QString UnexpectedErrorLine(std::exception_ptr error)
{
    const QString prefix = QStringLiteral("Oväntat fel: ");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return prefix + ReadableTypeName(typeid(e)) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        // Something that is no std::exception carries no message; the thrown type is the best
        // description there is.
        const std::type_info* thrown = abi::__cxa_current_exception_type();
        // Without a message, the line holds only the thrown type, or a fixed phrase when even that
        // is unknown.
        return prefix + QStringLiteral("okänt undantag: ")
            + (thrown != nullptr ? ReadableTypeName(*thrown) : QStringLiteral("ingen beskrivning"));
    }
}

void LogDroppedError(const char* where, std::exception_ptr error)
{
    qWarning().noquote() << where << UnexpectedErrorLine(std::move(error));
}
