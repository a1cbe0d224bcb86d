// A simulated panel as the link reads it: its constants as values, both ways (to make a second panel
// that differs from the first in its identifier or one constant, as two panels on one bench do), a stored
// file's row, and the whole of its memory to compare before and after.
#pragma once

#include "device/constants.h"
#include "filestore/file_list.h"
#include "link/text_1251.h"
#include "link/wire_bytes.h"
#include "sim/panel_device.h"

#include <algorithm>

// What a panel's memory holds.
struct Memory {
    QList<QByteArray> files;
    QByteArray program;
    PanelDevice::Constants constants{};
    bool operator==(const Memory&) const = default;
};

inline Memory Snapshot(const PanelDevice& d) {
    Memory m;
    for (int i = 0; i < d.fileCount(); ++i)
        m.files << d.fileBytes(i);
    m.program = d.program();
    m.constants = d.constants();
    return m;
}

inline ConstantsValues ValuesOf(const PanelDevice& device) {
    ConstantsPayload payload{};
    PrepareConstantsRequest(payload);
    std::copy(device.constants().begin(), device.constants().end(), payload.begin() + 3);
    return *ParseConstantsReply(payload);
}

inline void SetValues(PanelDevice& device, const ConstantsValues& values) {
    ConstantsPayload payload{};
    StoreConstants(payload, values);
    PanelDevice::Constants c{};
    std::copy(payload.begin() + 3, payload.end(), c.begin());
    device.setConstants(c);
}

// The same panel with another identifier.
inline PanelDevice Renamed(PanelDevice device, const QString& identifier) {
    ConstantsValues values = ValuesOf(device);
    values.Identifier = identifier;
    SetValues(device, values);
    return device;
}

inline FileInfo InfoOf(const PanelDevice& d, int index) {
    FileInfo info;
    info.Index = std::uint8_t(index);
    info.TypeCode = d.fileType(index);
    info.Size = std::uint16_t(d.fileBytes(index).size());
    info.Name = FromWin1251(ByteSpan(d.fileName(index)));
    return info;
}
