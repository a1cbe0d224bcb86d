// The progress line of the running jobs: the queue indicators of every port summed into one bar, with
// percent, rate and time left, redrawn at most ten times a second.
#pragma once

#include <QList>
#include <QString>

#include <deque>
#include <optional>
#include <utility>

class ProgressMeter {
public:
    static constexpr qint64 RedrawMs = 100;
    // Mid-job, nothing answered for this long: the modem has stopped polling or answering (a poll comes
    // every few milliseconds), and the rate and the time left would stand still at their last values.
    static constexpr qint64 StallMs = 2000;

    explicit ProgressMeter(int ports);

    // The engine's queue indicator of port i: the maximum when commands are pushed, the commands left.
    void SetMaximum(int port, int maximum);
    void SetPosition(int port, int position);

    // The line to draw at `nowMs`, or nullopt when the last one is younger than RedrawMs. Asked at the
    // redraw's pace also when no report comes, so that a stall shows.
    std::optional<QString> Due(qint64 nowMs);

private:
    struct Port {
        int maximum = 0;
        int position = 0;
    };
    QList<Port> ports_;
    qint64 answered_ = 0; // commands that left a queue, all ports together
    std::optional<qint64> lastDraw_;
    qint64 answeredAtChange_ = 0;
    qint64 changeAt_ = 0;                           // when a command was last answered
    std::deque<std::pair<qint64, qint64>> samples_; // (time, answered) of the recent draws
};

// "[#####---------------]  25%  1200 ком/с  осталось 0:03"; without a rate, rate and time left are left out.
QString ProgressLine(qint64 done, qint64 total, std::optional<double> perSecond);
