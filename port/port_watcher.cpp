// Following the serial ports: udev's monitor on a socket notifier (Linux), a message-only window registered
// for device-change notifications (Windows), otherwise a one-second poll of the listing.
#include "port/port_watcher.h"

#include "link/log_categories.h"

#include <QTimer>

#include <algorithm>

#if defined(OSTRAND_HAVE_LIBUDEV)
#include "port/udev_ports.h"

#include <QSocketNotifier>

#include <libudev.h>
#elif defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <dbt.h>
#endif

#if defined(OSTRAND_HAVE_LIBUDEV)

// udev's monitor of tty devices, as they are announced once udev's rules have run (so their links exist).
class PortWatcher::DeviceEvents {
public:
    // Null when the monitor cannot be set up (no udev, no netlink socket): the caller polls instead.
    static std::unique_ptr<DeviceEvents> Start(PortWatcher* watcher) {
        std::unique_ptr<DeviceEvents> e(new DeviceEvents);
        e->context_ = udev_new();
        if (!e->context_)
            return nullptr;
        e->monitor_ = udev_monitor_new_from_netlink(e->context_, "udev");
        if (!e->monitor_ ||
            udev_monitor_filter_add_match_subsystem_devtype(e->monitor_, "tty", nullptr) < 0 ||
            udev_monitor_enable_receiving(e->monitor_) < 0)
            return nullptr;
        const int fd = udev_monitor_get_fd(e->monitor_);
        if (fd < 0)
            return nullptr;
        e->notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(e->notifier_.get(), &QSocketNotifier::activated, watcher,
                         [watcher, events = e.get()] { events->Receive(watcher); });
        return e;
    }

    ~DeviceEvents() {
        notifier_.reset();
        if (monitor_)
            udev_monitor_unref(monitor_);
        if (context_)
            udev_unref(context_);
    }

private:
    DeviceEvents() = default;

    // One device per wake-up: the notifier fires again while more are waiting, and a read never blocks.
    void Receive(PortWatcher* watcher) {
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (!device)
            return;
        const QByteArray action = udev_device_get_action(device);
        if (action == "remove") {
            if (const char* node = udev_device_get_devnode(device))
                watcher->Remove(QString::fromUtf8(node));
        } else if (const std::optional<SerialPortEntry> port = SerialPortFromUdev(device)) {
            watcher->Add(*port);
        }
        qCDebug(lcPort) << "udev:" << action << udev_device_get_sysname(device);
        udev_device_unref(device);
    }

    udev* context_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

#elif defined(Q_OS_WIN)

// A message-only window of our own that Windows tells of every device interface that comes or goes; each
// notice makes the watcher list the ports again. Not a QAbstractNativeEventFilter: WM_DEVICECHANGE is sent
// straight to a window procedure, which Qt's filters see only for Qt's own windows, and the command line
// has none.
class PortWatcher::DeviceEvents {
public:
    static std::unique_ptr<DeviceEvents> Start(PortWatcher* watcher) {
        static const wchar_t* const className = L"OstrandPortWatcher";
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &DeviceEvents::WindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = className;
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return nullptr;
        std::unique_ptr<DeviceEvents> e(new DeviceEvents);
        e->window_ =
            CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
        if (!e->window_)
            return nullptr;
        SetWindowLongPtrW(e->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(watcher));
        // Every interface class: not every USB-serial driver announces the COM port interface.
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        e->registration_ = RegisterDeviceNotificationW(
            e->window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
        if (!e->registration_)
            return nullptr;
        return e;
    }

    ~DeviceEvents() {
        if (registration_)
            UnregisterDeviceNotification(registration_);
        if (window_)
            DestroyWindow(window_);
    }

private:
    DeviceEvents() = default;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DEVICECHANGE &&
            (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
            auto* watcher = reinterpret_cast<PortWatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            // Later, from the event loop: the window procedure must return quickly.
            if (watcher)
                QMetaObject::invokeMethod(watcher, &PortWatcher::Rescan, Qt::QueuedConnection);
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    HDEVNOTIFY registration_ = nullptr;
};

#else

// No device events on this system: the poll does it all.
class PortWatcher::DeviceEvents {
public:
    static std::unique_ptr<DeviceEvents> Start(PortWatcher*) { return nullptr; }
};

#endif

PortWatcher::PortWatcher(Source source, QObject* parent) : QObject(parent) {
    // The monitor listens before the listing is taken, so nothing plugged in between is missed.
    if (source == Source::Automatic)
        events_ = DeviceEvents::Start(this);
    if (events_) {
        ports_ = ListSerialPorts();
        return;
    }
    qCDebug(lcPort) << "no device events; polling the serial ports every" << PollIntervalMs << "ms";
    StartPolling();
}

PortWatcher::~PortWatcher() = default;

void PortWatcher::StartPolling() {
    ports_ = ListSerialPorts();
    poll_ = new QTimer(this);
    poll_->setInterval(PollIntervalMs);
    connect(poll_, &QTimer::timeout, this, &PortWatcher::Rescan);
    poll_->start();
}

void PortWatcher::Rescan() {
    const QList<SerialPortEntry> now = ListSerialPorts();
    const QList<SerialPortEntry> before = ports_;
    for (const SerialPortEntry& port : before) {
        const bool kept =
            std::any_of(now.begin(), now.end(), [&](const SerialPortEntry& p) { return p == port; });
        if (!kept)
            Remove(port.device);
    }
    for (const SerialPortEntry& port : now)
        Add(port);
}

void PortWatcher::Add(const SerialPortEntry& port) {
    const auto same = std::find_if(ports_.begin(), ports_.end(),
                                   [&](const SerialPortEntry& p) { return p.device == port.device; });
    if (same != ports_.end()) {
        if (*same == port)
            return;
        Remove(port.device);
    }
    ports_ << port;
    emit portAdded(port);
}

void PortWatcher::Remove(const QString& device) {
    const auto gone = std::find_if(ports_.begin(), ports_.end(),
                                   [&](const SerialPortEntry& p) { return p.device == device; });
    if (gone == ports_.end())
        return;
    const SerialPortEntry port = *gone;
    ports_.erase(gone);
    emit portRemoved(port);
}
