// QJsonObject keeps its keys sorted, so the compact form of the same state is the same bytes.
#include "register/panel_state.h"

#include <QCryptographicHash>
#include <QJsonDocument>

QByteArray StateJson(const PanelProfile& profile) {
    QJsonObject json = ProfileToJson(profile);
    json.remove(QStringLiteral("port"));
    json.remove(QStringLiteral("read_at"));
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

QByteArray StateHash(const PanelProfile& profile) {
    return QCryptographicHash::hash(StateJson(profile), QCryptographicHash::Sha256);
}
