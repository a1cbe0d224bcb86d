// Application-level error box.
#include "ui/ostrand_application.h"

#include <QMessageBox>

#include <exception>

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

void TApplication::ShowException(const QString& text) {
    if (showExceptionHook) {
        showExceptionHook(text);
        return;
    }
    QMessageBox::critical(activeWindow(), applicationName(), text);
}
