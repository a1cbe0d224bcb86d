// Answers the next modal message box or dialog, so tests can drive commands that wait on one.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace modal {

// What the answered box showed; `answered` stays false when no modal widget appeared in time.
struct Answer {
    bool answered = false;
    QString title;
    QString text;
};

// Runs `respond` on the next modal widget that becomes active (one that was not already active when this
// was called), polling from a timer on the event loop that the modal widget runs itself.
inline std::shared_ptr<Answer> WhenModal(std::function<void(QWidget*)> respond, int timeoutMs = 10000) {
    auto answer = std::make_shared<Answer>();
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != before && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer->answered = true;
            answer->title = w->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(w))
                answer->text = box->text();
            respond(w);
            return;
        }
        *waited += timer->interval();
        if (*waited >= timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return answer;
}

// Clicks the button whose text is `text` ("&Yes", "Выйти", ...); a box without it is rejected, so the test
// fails on its own assertions instead of hanging.
inline std::shared_ptr<Answer> ClickButton(const QString& text, std::function<void(QWidget*)> before = {}) {
    return WhenModal([=](QWidget* w) {
        if (before)
            before(w);
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (b->text() == text) {
                b->click();
                return;
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    });
}

inline std::shared_ptr<Answer> Accept() {
    return WhenModal([](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->accept();
    });
}

inline std::shared_ptr<Answer> Reject() {
    return WhenModal([](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    });
}

// Chooses `path` in the next (Qt's own) file dialog by typing its name into the dialog's name box, since
// selectFile() waits for the dialog's directory model; any other modal widget, or a dialog that does not
// take the name, is rejected, so the test fails on its own assertions instead of hanging.
inline std::shared_ptr<Answer> ChooseFile(const QString& path) {
    return WhenModal([=](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (auto* files = qobject_cast<QFileDialog*>(w)) {
            const QFileInfo info(path);
            files->setDirectory(info.absolutePath());
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(info.fileName());
            dialog->accept(); // QFileDialog's own accept is protected
        }
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}

} // namespace modal
