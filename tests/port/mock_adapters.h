// USB serial adapters plugged into and pulled out of umockdev's udev mock, for the tests that list and
// watch ports. The test runs with umockdev's preload (CTest sets LD_PRELOAD); once a testbed exists, its
// folder ($UMOCKDEV_DIR, passed on to child processes) is what this process and its children see as /sys
// and as the /dev entries it holds, and its uevents are what udev's monitors hear.
#pragma once

// GLib's headers use "signals" as a name, which Qt's headers may have made a keyword.
#pragma push_macro("signals")
#undef signals
#include <umockdev.h>
#pragma pop_macro("signals")

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

struct MockAdapter {
    QString usbDevice; // the adapter as a whole: /sys/devices/.../usb1/1-2
    QString tty;       // its tty device in sysfs
    QString name;      // ttyUSB0
    QString byId;      // /dev/serial/by-id/...
};

class MockAdapters {
public:
    MockAdapters() : testbed_(umockdev_testbed_new()) {}
    ~MockAdapters() { g_object_unref(testbed_); }
    MockAdapters(const MockAdapters&) = delete;
    MockAdapters& operator=(const MockAdapters&) = delete;

    // The preload is in place; without it the testbed would change nothing the program sees.
    static bool Preloaded() { return qEnvironmentVariable("LD_PRELOAD").contains("libumockdev-preload"); }

    // Plugs in the adapter that `fixture` (a umockdev-record file in tests/port/fixtures) describes, under
    // the kernel name `name` (the fixture's own when empty). Its device node is made a link to `line` (a real
    // pseudo-terminal, so that it can be opened) when one is given, and its by-id link points at the node, as
    // udev makes it, before the "add" uevent goes out.
    MockAdapter Plug(const QString& fixture, const QString& name = {}, const QString& line = {}) {
        QFile file(QStringLiteral(OSTRAND_UDEV_FIXTURES "/") + fixture);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        static const QRegularExpression ttyLine(QStringLiteral("^P: (/devices/\\S+/tty/(\\S+))$"),
                                                QRegularExpression::MultilineOption);
        static const QRegularExpression usbLine(QStringLiteral("^P: (\\S+)$"),
                                                QRegularExpression::MultilineOption);
        static const QRegularExpression byIdLink(QStringLiteral("(/dev/serial/by-id/\\S+)"));
        const QString own = ttyLine.match(text).captured(2);
        if (!name.isEmpty()) {
            // The kernel's minor number follows the ttyUSB number.
            static const QRegularExpression number(QStringLiteral("[0-9]+$"));
            const QString minor = number.match(name).captured();
            text.replace(own, name);
            text.replace(
                QRegularExpression(QStringLiteral("^E: MINOR=\\d+$"), QRegularExpression::MultilineOption),
                QStringLiteral("E: MINOR=") + minor);
            text.replace(QRegularExpression(QStringLiteral("^A: dev=(\\d+):\\d+$"),
                                            QRegularExpression::MultilineOption),
                         QStringLiteral("A: dev=\\1:") + minor);
        }
        MockAdapter a;
        a.name = name.isEmpty() ? own : name;
        a.tty = QStringLiteral("/sys") + ttyLine.match(text).captured(1);
        a.usbDevice = QStringLiteral("/sys") + usbLine.match(text).captured(1);
        a.byId = byIdLink.match(text).captured(1);

        const QDir dev(Root() + QStringLiteral("/dev"));
        dev.mkpath(QStringLiteral("serial/by-id"));
        if (!line.isEmpty())
            QFile::link(line, dev.filePath(a.name));
        if (!a.byId.isEmpty())
            QFile::link(QStringLiteral("../../") + a.name, dev.filePath(a.byId.mid(5)));
        GError* error = nullptr;
        if (!umockdev_testbed_add_from_string(testbed_, text.toUtf8().constData(), &error)) {
            g_clear_error(&error);
            return {};
        }
        return a;
    }

    // Pulls the adapter out as udev reports it: its links go, then the "remove" uevent, then its devices.
    void Unplug(const MockAdapter& a) {
        const QDir dev(Root() + QStringLiteral("/dev"));
        if (!a.byId.isEmpty())
            QFile::remove(dev.filePath(a.byId.mid(5)));
        QFile::remove(dev.filePath(a.name));
        umockdev_testbed_uevent(testbed_, a.tty.toUtf8().constData(), "remove");
        umockdev_testbed_remove_device(testbed_, a.usbDevice.toUtf8().constData());
        // The testbed leaves the links of the removed devices' children behind (in /sys/class, /sys/bus and
        // its own record of device nodes), and would refuse the same adapter plugged in again.
        const QString sys = Root() + QStringLiteral("/sys/");
        QStringList folders{Root() + QStringLiteral("/dev/.node"), sys + QStringLiteral("dev/char")};
        for (const QString& cls :
             QDir(sys + QStringLiteral("class")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders << sys + QStringLiteral("class/") + cls;
        for (const QString& bus :
             QDir(sys + QStringLiteral("bus")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders << sys + QStringLiteral("bus/") + bus + QStringLiteral("/devices");
        for (const QString& folder : folders) {
            const QDir dir(folder);
            for (const QString& link :
                 dir.entryList(QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot)) {
                if (!QFileInfo::exists(dir.filePath(link)))
                    QFile::remove(dir.filePath(link));
            }
        }
    }

    QString Root() const {
        gchar* root = umockdev_testbed_get_root_dir(testbed_);
        const QString path = QString::fromUtf8(root);
        g_free(root);
        return path;
    }

private:
    UMockdevTestbed* testbed_;
};
