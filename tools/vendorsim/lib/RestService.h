#pragma once

#include "VendorTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vendorsim {

struct RestAnswer {
    int Status = 200;
    QByteArray Json;
    QString Method; // the method the request named, for the call log
    QString Allow;  // with 405: the verb the method takes
};

// The server class TServerMethods1 as the program calls it. `segments` are the decoded path
// segments after the REST context: the class name, the method name (quoted for the POST calls,
// which take no verb prefix), then the arguments. Wrong verbs get 405, unknown classes or
// methods 404, wrong arguments 400, each with {"error":"..."}.
RestAnswer AnswerRest(const QByteArray& verb, const QStringList& segments, const QByteArray& body, const RestData& data);

} // namespace vendorsim
