// Fingerprints made from a reading or a profile, and their comparison.
#include "service/panel_fingerprint.h"

std::optional<PanelFingerprint> PanelFingerprint::Of(const PanelReading& reading) {
    QString error;
    // A profile is exactly a reading with every part present; the time and the port are no part of a panel.
    const std::optional<PanelProfile> profile = BuildProfile(reading, {}, {}, &error);
    if (!profile)
        return std::nullopt;
    return Of(*profile);
}

PanelFingerprint PanelFingerprint::Of(const PanelProfile& profile) {
    return {profile.constants, profile.files, profile.freeBytes};
}

PanelMatch CompareConstants(const ConstantsValues& expected, const ConstantsValues& found) {
    if (found.Identifier != expected.Identifier)
        return PanelMatch::OtherIdentifier;
    return found == expected ? PanelMatch::Same : PanelMatch::OtherConstants;
}

PanelMatch ComparePanels(const PanelFingerprint& expected, const PanelFingerprint& found) {
    if (found.identifier() != expected.identifier())
        return PanelMatch::OtherIdentifier;
    if (found.files != expected.files || found.freeBytes != expected.freeBytes)
        return PanelMatch::OtherFiles;
    return CompareConstants(expected.constants, found.constants);
}

ProfileFile FileShape(const FileInfo& info) {
    return {info.Index + 1, info.Name, info.TypeCode, info.Size};
}
