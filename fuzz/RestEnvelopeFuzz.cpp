// An answer of the vendor's REST service: the envelope, each declared result type and the
// service's own error text.

#include "server/RestEnvelope.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString method = QStringLiteral("Fuzz");
    (void)RestEnvelope::ErrorText(body);
    try {
        const QJsonValue value = RestEnvelope::Result(body, method);
        try {
            (void)RestEnvelope::ToText(value, method);
        } catch (const ERestAnswerError&) {
        }
        try {
            (void)RestEnvelope::ToBoolean(value, method);
        } catch (const ERestAnswerError&) {
        }
        try {
            (void)RestEnvelope::ToArray(value, method);
        } catch (const ERestAnswerError&) {
        }
        try {
            (void)RestEnvelope::ToDateTime(value, method);
        } catch (const ERestAnswerError&) {
        }
    } catch (const ERestAnswerError&) {
    }
    return 0;
}
