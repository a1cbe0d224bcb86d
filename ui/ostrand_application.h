// The application object: catches errors that no operation handles and shows them in an error box.
#pragma once

#include <QApplication>
#include <QLocale>

class QTranslator;

class TApplication : public QApplication {
public:
    using QApplication::QApplication;

    // An error that escapes an event handler ends that handler only: the box captioned with the
    // application's title shows its text, and the program goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error box; tests replace it to see the text without a modal box.
    static void ShowException(const QString& text);
    static inline void (*showExceptionHook)(const QString& text) = nullptr;

    // Installs Qt's translations of its own texts (file dialogs, context menus, standard buttons) for
    // `locale`, owned by the application; null when none are installed for it. By default Russian, the
    // window's language, whatever the system's locale.
    static QTranslator* LoadQtTranslations(const QLocale& locale = QLocale(QLocale::Russian,
                                                                           QLocale::Russia));
};
