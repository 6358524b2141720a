#pragma once

#include <QString>

#include <functional>

class QObject;
class QUrl;

// Hands a file or a web page to the desktop's opener (xdg-open), as one argument and without a
// shell, and does not wait for it. When nothing on the desktop takes it (no opener, or no program
// for the file's type or for web pages), failed runs on the user-interface thread with the reason
// in Swedish, unless context has been destroyed by then.
void OpenOnDesktop(const QUrl& url, QObject* context, const std::function<void(const QString& reason)>& failed);
