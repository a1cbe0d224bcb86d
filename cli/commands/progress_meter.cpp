// Progress arithmetic: the bar from the queues, the rate from the commands answered over the last seconds.
#include "cli/commands/progress_meter.h"

#include "texts/cli_texts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int BarWidth = 24;
// The rate follows the last few seconds, so a refresh's short commands do not skew a firmware job's
// time left for long.
constexpr qint64 RateWindowMs = 3000;
constexpr qint64 RateMinimumMs = 300;

} // namespace

ProgressMeter::ProgressMeter(int ports) : ports_(ports) {}

void ProgressMeter::SetMaximum(int port, int maximum) {
    ports_[port].maximum = maximum;
}

void ProgressMeter::SetPosition(int port, int position) {
    Port& p = ports_[port];
    if (position < p.position)
        answered_ += p.position - position;
    p.position = position;
}

std::optional<QString> ProgressMeter::Due(qint64 nowMs) {
    if (!lastDraw_) {
        lastDraw_ = nowMs; // nothing on the screen for a job that ends within the first tenth of a second
        changeAt_ = nowMs;
    }
    if (answered_ != answeredAtChange_) {
        answeredAtChange_ = answered_;
        changeAt_ = nowMs;
    }
    if (nowMs - *lastDraw_ < RedrawMs)
        return std::nullopt;
    lastDraw_ = nowMs;

    samples_.emplace_back(nowMs, answered_);
    while (samples_.size() > 2 && nowMs - samples_[1].first >= RateWindowMs)
        samples_.pop_front();
    std::optional<double> rate;
    const qint64 span = nowMs - samples_.front().first;
    if (span >= RateMinimumMs)
        rate = double(answered_ - samples_.front().second) * 1000.0 / double(span);

    qint64 total = 0;
    qint64 left = 0;
    for (const Port& p : ports_) {
        total += p.maximum;
        left += std::min(p.position, p.maximum);
    }
    if (left > 0 && nowMs - changeAt_ >= StallMs)
        return ProgressLine(total - left, total, std::nullopt) + Texts::CliWaitingShort();
    return ProgressLine(total - left, total, rate);
}

QString ProgressLine(qint64 done, qint64 total, std::optional<double> perSecond) {
    const double share = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0;
    const int filled = static_cast<int>(share * BarWidth);
    QString line = QStringLiteral("[%1%2] %3%")
                       .arg(QString(filled, QLatin1Char('#')), QString(BarWidth - filled, QLatin1Char('-')))
                       .arg(static_cast<int>(share * 100), 3);
    if (!perSecond)
        return line;
    line += Texts::CliRate(std::lround(*perSecond));
    if (*perSecond >= 1.0) {
        const qint64 seconds = std::llround(double(total - done) / *perSecond);
        line += Texts::CliTimeLeft(seconds / 60, seconds % 60);
    }
    return line;
}
