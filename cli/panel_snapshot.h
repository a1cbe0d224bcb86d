// What the refreshes of one panel reported: the stored files, the free space and the constants, and their
// forms in the results (JSON and the readable table).
#pragma once

#include "device/constants.h"
#include "device/constants_rules.h"
#include "filestore/file_list.h"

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
    // The engine's reports of a refresh, in the order they come.
    void FileCountRead(int count);
    void FileInfoRead(const FileInfo& info, bool readable);
    void FreeSpaceRead(int bytes) { free_ = bytes; }
    void ConstantsRead(const ConstantsValues& values) { constants_ = values; }

    const QList<StoredFile>& files() const { return files_; }
    int fileCount() const { return static_cast<int>(files_.size()); }
    // By index, as the constants' rules take them (nullopt: not readable).
    PanelFiles panelFiles() const;
    std::optional<int> freeBytes() const { return free_; }
    const std::optional<ConstantsValues>& constants() const { return constants_; }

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
    QList<StoredFile> files_;
    std::optional<int> free_;
    std::optional<ConstantsValues> constants_;
};
