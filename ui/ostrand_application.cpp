// Application-level error box.
#include "ui/ostrand_application.h"

#include "texts/window_texts.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(Texts::UnknownError());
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

QTranslator* TApplication::LoadQtTranslations(const QLocale& locale) {
    // Without the translations installed (Debian: qt6-translations-l10n) Qt's own texts stay English;
    // everything of the program's own is Russian either way.
    auto* translator = new QTranslator(qApp);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
