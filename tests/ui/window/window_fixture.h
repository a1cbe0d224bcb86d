// Shared set-up of the window tests: private settings and serial-device folders, the window with its
// dialog, a pseudo-terminal.
#pragma once

#include "port/comm32.h"
#include "port/port_names.h"
#include "sim/pseudo_terminal.h"
#include "ui/com_cfg.h"
#include "ui/constants_panel.h"
#include "ui/file_table.h"
#include "ui/ostrand.h"
#include "ui/ostrand_application.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Texts that reached the application's error box.
inline QStringList& ErrorBoxTexts() {
    static QStringList texts;
    return texts;
}

// What a window test runs in: the per-user and the system-wide settings stores in temporary folders, and
// an empty folder standing in for the serial devices behind "COMn", so nothing of the machine's own
// settings or serial ports takes part. The stores' locations are fixed at their first use and the folder
// must be set before the engine's thread starts, so this comes before the application object.
class WindowTestEnvironment {
public:
    WindowTestEnvironment() {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        qputenv("XDG_CONFIG_DIRS", system_.path().toUtf8());
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());   // automatic backups and the register
        qputenv("XDG_CACHE_HOME", cache_.path().toUtf8()); // the register's index
        SetComDeviceFolder(com_.path());
        ComFolderPath() = com_.path();
    }
    ~WindowTestEnvironment() { SetComDeviceFolder(QString()); }
    WindowTestEnvironment(const WindowTestEnvironment&) = delete;
    WindowTestEnvironment& operator=(const WindowTestEnvironment&) = delete;

    // The folder whose entries "COM1".."COM16" open as serial ports.
    static QString& ComFolderPath() {
        static QString path;
        return path;
    }

private:
    QTemporaryDir config_;
    QTemporaryDir system_;
    QTemporaryDir data_;
    QTemporaryDir cache_;
    QTemporaryDir com_;
};

// The application object as the program makes it, with the error box replaced by a list of its texts.
inline void SetUpApplication(TApplication& app) {
    TApplication::setApplicationName(QStringLiteral("ostrand"));
    app.setQuitOnLastWindowClosed(false);
    TApplication::showExceptionHook = [](const QString& text) { ErrorBoxTexts() << text; };
}

// Runs a test object in its own environment.
template <typename Test> int RunWindowTest(int argc, char** argv) {
    WindowTestEnvironment environment;
    TApplication app(argc, argv);
    SetUpApplication(app);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

inline QString ComFolder() {
    return WindowTestEnvironment::ComFolderPath();
}

// The system-wide settings folder ($XDG_CONFIG_DIRS).
inline QString SystemSettingsFolder() {
    return qEnvironmentVariable("XDG_CONFIG_DIRS");
}

inline QString SettingsFile() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Velmora/Ostrand.conf");
}

inline void RemoveSettings() {
    const QString path = SettingsFile();
    QFile::remove(path);
    QDir(path).removeRecursively();
}

inline void WriteSettings(const QByteArray& content) {
    RemoveSettings();
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Velmora"));
    QFile f(SettingsFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

inline QStringList LogLines(const TForm1& w) {
    QStringList lines = w.Memo1->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The main window with its settings dialog, as the program entry makes them.
struct Window {
    Window() : form(std::make_unique<TForm1>()) {
        form->ComCFGForm = new TComCFGForm(form.get());
        ErrorBoxTexts().clear();
    }
    TForm1* operator->() const { return form.get(); }
    TForm1& operator*() const { return *form; }
    // The settings dialog's port box, for what a user does in the dialog; the name jobs open is the
    // window's ChosenPort.
    QComboBox* PortBox() const { return form->ComCFGForm->ComboBox1; }
    QStringList Log() const { return LogLines(*form); }
    std::unique_ptr<TForm1> form;
};
