// The register's diagnostic category, ostrand.register: record files skipped and why, the index's work.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRegister)
