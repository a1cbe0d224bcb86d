// A list of serial ports that follows the cable: adapters plugged in are added and unplugged ones removed as
// the system reports them (udev's events on Linux, device-change notifications on Windows), or by a light
// poll where no events can be had. Ports are never opened to be listed.
#pragma once

#include "port/serial_ports.h"

#include <QObject>

#include <memory>

class QTimer;

class PortWatcher : public QObject {
    Q_OBJECT
public:
    // Automatic: the system's device events when they can be had, the poll otherwise.
    enum class Source { Automatic, Polling };
    static constexpr int PollIntervalMs = 1000;

    // Watches from here on; Ports() already holds what is there now.
    explicit PortWatcher(Source source = Source::Automatic, QObject* parent = nullptr);
    ~PortWatcher() override;

    // The ports now present: the listing's order at start, then in the order they appeared.
    const QList<SerialPortEntry>& Ports() const { return ports_; }
    // False when the list is kept by polling.
    bool FollowsDeviceEvents() const { return events_ != nullptr; }

    // Lists the ports again and reports the difference; the device events of Windows and the poll use it.
    void Rescan();

signals:
    void portAdded(const SerialPortEntry& port);
    void portRemoved(const SerialPortEntry& port);

private:
    class DeviceEvents;

    void StartPolling();
    // A port that appeared (or changed: it is reported gone, then back with what it is now).
    void Add(const SerialPortEntry& port);
    void Remove(const QString& device);

    std::unique_ptr<DeviceEvents> events_;
    QTimer* poll_ = nullptr;
    QList<SerialPortEntry> ports_;
};
