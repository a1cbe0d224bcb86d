// The plan is made on the panel as read just before: files it lacks are matched by name, the room they
// need is the room an upload of them needs (their stored size and the store's reserve), and the plans'
// numbers are those the files will have once the uploads, which go to the end of the store, are done.
#include "register/restore_plan.h"

#include "filestore/file_upload.h"
#include "texts/register_texts.h"

#include <QHash>

RestorePlan PlanRestore(const BackupCopy& backup, const PanelProfile& now,
                        const std::function<bool(const QByteArray&)>& kept, const RestoreOptions& options) {
    RestorePlan plan;
    const PanelProfile& saved = backup.profile;

    // The panel's files by name, each matched once (the k-th of a name with the k-th).
    QHash<QString, QList<int>> onPanel;
    for (const ProfileFile& f : now.files)
        onPanel[f.name].append(f.number);
    QList<ProfileFile> after = now.files; // the store once the uploads are done
    int free = now.freeBytes;
    for (qsizetype i = 0; i < saved.files.size(); ++i) {
        const ProfileFile& f = saved.files[i];
        QList<int>& same = onPanel[f.name];
        if (!same.isEmpty()) {
            const ProfileFile& there = now.files[same.takeFirst() - 1];
            if (there.type != f.type || there.size != f.size)
                plan.gaps.append({f, RestoreGap::Why::OtherVersion});
            continue;
        }
        const std::optional<QByteArray>& sha = i < backup.contents.size() ? backup.contents[i] : std::nullopt;
        RestoreGap::Why why = RestoreGap::Why::NotAsked;
        if (options.files) {
            why = !sha          ? RestoreGap::Why::ContentUnknown
                  : !kept(*sha) ? RestoreGap::Why::ContentMissing
                  : after.size() >= MaxFiles || f.size + UploadSpaceReserve > free
                      ? RestoreGap::Why::NoRoom
                      : RestoreGap::Why::NotAsked;
            if (why == RestoreGap::Why::NotAsked) {
                free -= f.size + UploadSpaceReserve;
                plan.uploads.append({f, *sha});
                after.append(ProfileFile{int(after.size() + 1), f.name, f.type, f.size});
                continue;
            }
        }
        plan.gaps.append({f, why});
    }

    ConstantsValues values = saved.constants;
    int* plans[2] = {&values.Plan1, &values.Plan2};
    const int current[2] = {now.constants.Plan1, now.constants.Plan2};
    plan.plansLeftAlone = !options.plans;
    for (int k = 0; k < 2; ++k) {
        if (!options.plans) {
            *plans[k] = current[k];
            continue;
        }
        const ProfilePlan p = saved.Plan(k + 1);
        if (!p.number) {
            *plans[k] = NoPlan;
            continue;
        }
        if (!p.name)
            continue; // a number that named no stored file stays as the panel kept it
        const ProfileFile* file = FindFileByName(after, *p.name);
        if (!file) {
            plan.refusal = Texts::RestorePlanFileMissing(k + 1, *p.name);
            return plan;
        }
        *plans[k] = file->number - 1;
    }
    plan.constants = values;
    return plan;
}

QString RestoreGapText(const RestoreGap& gap) {
    const QString& name = gap.file.name;
    switch (gap.why) {
    case RestoreGap::Why::NotAsked:
        return Texts::RestoreFileNotAsked(name);
    case RestoreGap::Why::ContentUnknown:
        return Texts::RestoreFileUnknown(name);
    case RestoreGap::Why::ContentMissing:
        return Texts::RestoreFileNotKept(name);
    case RestoreGap::Why::NoRoom:
        return Texts::RestoreFileNoRoom(name, gap.file.size);
    case RestoreGap::Why::OtherVersion:
        break;
    }
    return Texts::RestoreFileOtherVersion(name);
}
