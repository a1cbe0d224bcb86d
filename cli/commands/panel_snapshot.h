// What the refreshes of one panel reported: the stored files, the free space and the constants, and their
// forms in the results (JSON and the readable table).
#pragma once

#include "device/constants.h"
#include "device/constants_rules.h"
#include "filestore/file_list.h"
#include "service/panel_profile.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// A number in the JSON results, or null where there is none.
QJsonValue NumberOrNull(const std::optional<int>& number);

struct StoredFile {
    FileInfo info;
    bool readable = false; // false: the modem's reply was too short; the file still holds its number
};

class PanelSnapshot {
public:
    PanelSnapshot() = default;
    // A complete reading, as a job's result carries it.
    explicit PanelSnapshot(PanelReading reading) : reading_(std::move(reading)) {}

    // The engine's reports of a refresh, in the order they come: a reading that does not complete (a row
    // the modem could not describe) is shown as far as it went.
    void FileCountRead(int count);
    void FileInfoRead(const FileInfo& info, bool readable);
    void FreeSpaceRead(int bytes) { reading_.freeBytes = bytes; }
    void ConstantsRead(const ConstantsValues& values) { reading_.constants = values; }

    const PanelReading& reading() const { return reading_; }
    QList<StoredFile> files() const;
    int fileCount() const { return static_cast<int>(reading_.files.size()); }
    // By index, as the constants' rules take them (nullopt: not readable).
    const PanelFiles& panelFiles() const { return reading_.files; }
    std::optional<int> freeBytes() const { return reading_.freeBytes; }
    const std::optional<ConstantsValues>& constants() const { return reading_.constants; }

    // 1-based as the window's table numbers files; nullopt for none (255). The number may name no file.
    std::optional<int> PlanNumber(int index) const;
    // A plan number with no file behind it: the store holds fewer files.
    bool PlanFileMissing(int index) const;

    // {"files": [...], "free": n, "constants": {...}}, merged into `out`.
    void AddJson(QJsonObject& out) const;
    QJsonObject ConstantsJson() const;
    // The file table and the constants panel as lines of text.
    QString Text() const;

private:
    PanelReading reading_;
};
