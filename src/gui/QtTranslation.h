#pragma once

class QCoreApplication;

// Qt's own texts (the standard buttons of every question, the file dialogs, the context menus) in
// Swedish, as the program's own texts are, whatever the user's language: from the Swedish
// catalogue among the system's Qt translation files. False when none is installed; Qt's texts
// then stay English.
bool LoadQtSwedish(QCoreApplication& app);
