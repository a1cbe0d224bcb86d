// A small panel shared by the profile, comparison and backup tests: three stored files and constants whose
// plans point at the second file and at none.
#pragma once

#include "service/panel_profile.h"

#include <QTest>

inline PanelProfile SamplePanel() {
    PanelProfile p;
    p.port = QStringLiteral("/dev/ttyUSB0");
    p.readAt = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0, 250), Qt::UTC);
    p.constants.Identifier = QStringLiteral("PANEL-7");
    p.constants.Correction = -5;
    p.constants.TimeZoneOffset = 180;
    p.constants.DaylightSaving = 1;
    p.constants.Plan1 = 1;
    p.constants.Plan2 = 255;
    p.files = {ProfileFile{1, QStringLiteral("ЗИМА.K0"), 1, 1200},
               ProfileFile{2, QStringLiteral("ЛЕТО.K0"), 1, 1300},
               ProfileFile{3, QStringLiteral("CROSS.T2S"), 0x5550, 400}};
    p.freeBytes = 9000;
    return p;
}

// Every field of two profiles, named where they differ; the caller checks QTest::currentTestFailed().
inline void CompareProfiles(const PanelProfile& a, const PanelProfile& b) {
    const ConstantsValues& x = a.constants;
    const ConstantsValues& y = b.constants;
    QCOMPARE(a.port, b.port);
    QCOMPARE(a.readAt, b.readAt);
    QCOMPARE(a.readAt.timeSpec(), b.readAt.timeSpec());
    QCOMPARE(x.Identifier, y.Identifier);
    QCOMPARE(x.Correction, y.Correction);
    QCOMPARE(x.TimeZoneOffset, y.TimeZoneOffset);
    QCOMPARE(x.DaylightSaving, y.DaylightSaving);
    QCOMPARE(x.Plan1, y.Plan1);
    QCOMPARE(x.Plan2, y.Plan2);
    QCOMPARE(a.files, b.files);
    QCOMPARE(a.freeBytes, b.freeBytes);
}
