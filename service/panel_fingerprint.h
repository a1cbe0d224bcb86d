// A panel's identity: what one complete reading says of it (identifier, every constant, the file table and
// the free space), and how two of them differ. A cable moves from panel to panel without any device event,
// so only the panel's own answers tell which panel is on the port.
#pragma once

#include "device/constants.h"
#include "service/panel_profile.h"

#include <QList>

#include <cstdint>
#include <optional>

struct PanelFingerprint {
    ConstantsValues constants; // the identifier is one of them
    QList<ProfileFile> files;  // names, types and sizes, in the store's order
    int freeBytes = 0;

    const QString& identifier() const { return constants.Identifier; }
    bool operator==(const PanelFingerprint&) const = default;

    // nullopt when the reading lacks a part: its constants, its free space or a file's row.
    static std::optional<PanelFingerprint> Of(const PanelReading& reading);
    static PanelFingerprint Of(const PanelProfile& profile);
};

// How the panel found differs from the one expected; the first difference in this order decides.
enum class PanelMatch : std::uint8_t {
    Same,
    OtherIdentifier, // another panel
    OtherFiles,      // the same identifier, another file table or free space: another panel or a changed one
    OtherConstants,  // the same identifier and store, other constants
};

PanelMatch ComparePanels(const PanelFingerprint& expected, const PanelFingerprint& found);
// What a constants read alone can tell: Same, OtherIdentifier or OtherConstants.
PanelMatch CompareConstants(const ConstantsValues& expected, const ConstantsValues& found);
// A file's row as a fingerprint holds it, from a GetFileInfo reply.
ProfileFile FileShape(const FileInfo& info);
