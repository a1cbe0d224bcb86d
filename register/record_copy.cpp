/*
 * Rebuilds a backup from a panel's history: the state comes from one record, and the uploads of
 * that record and those before it are gathered newest first, then matched by name to the files the
 * state lists.
 */
#include "register/record_copy.h"

QList<std::optional<QByteArray>> KnownContents(const QList<ProfileFile>& files,
                                               const QList<UploadedFile>& uploadsNewestFirst,
                                               const std::function<bool(const QByteArray&)>& kept) {
    QList<std::optional<QByteArray>> contents;
    for (const ProfileFile& f : files) {
        std::optional<QByteArray> sha;
        for (const UploadedFile& u : uploadsNewestFirst)
            if (u.name == f.name) {
                if (u.type == f.type && u.size == f.size && kept(u.sha256))
                    sha = u.sha256;
                // The newest upload of the name decides even when it does not fit: if it has 300
                // bytes and the list says 200, the entry stays nullopt.
                break;
            }
        // Added for unknown contents too, so entry i belongs to file i.
        contents << sha;
    }
    return contents;
}

std::optional<BackupCopy> CopyOfRecord(const QList<IndexedRecord>& history, qsizetype at,
                                       const std::function<bool(const QByteArray&)>& kept) {
    if (at < 0 || at >= history.size())
        return std::nullopt;
    const PanelProfile* state = history[at].record.State();
    if (!state)
        return std::nullopt;
    // Within a record the files were stored in its list's order, so the last of them is the newest.
    QList<UploadedFile> uploads;
    for (qsizetype i = at; i >= 0; --i) {
        const QList<UploadedFile>& stored = history[i].record.uploaded;
        for (auto u = stored.crbegin(); u != stored.crend(); ++u)
            uploads << *u;
    }
    return BackupCopy{*state, KnownContents(state->files, uploads, kept)};
}
