// The workshop run's progress on a terminal: one line per port, redrawn in place at most ten times a
// second, with messages printed above them.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class WorkshopProgress {
public:
    static constexpr qint64 RedrawMs = 100;

    // `enabled` false: nothing is drawn, and notes are plain lines.
    WorkshopProgress(int lines, bool enabled);
    ~WorkshopProgress();
    WorkshopProgress(const WorkshopProgress&) = delete;
    WorkshopProgress& operator=(const WorkshopProgress&) = delete;

    bool enabled() const { return enabled_; }
    void Set(int line, const QString& text);
    // Draws the lines again unless the last drawing is younger than RedrawMs (or `force`).
    void Redraw(qint64 nowMs, bool force = false);
    // A message line above the progress lines.
    void Note(const QString& text);
    // Takes the lines off the screen.
    void Clear();

private:
    QStringList texts_;
    bool enabled_;
    int drawn_ = 0; // lines now on the screen
    std::optional<qint64> last_;
};
