#pragma once

#include <QString>

class Interaction;

// The line that ends a flow after a No to its question: cancelledLine when someone answered, or,
// when the No was the default answer given because nobody could be asked, a line saying that.
QString DeclinedLine(const Interaction& ask, const QString& cancelledLine);
