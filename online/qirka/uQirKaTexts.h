#pragma once
// The texts of the QirKa online program, German built in, English in the
// two-language table; the table also carries the online window frame's rows.
#include <span>

#include "foundation/uLanguage1V1.h"
#include "foundation/uResString.h"

// X(handle, German, English)
#define QIR_QIRKA_ONLINE_TEXTS(X)                          \
    X(rsKaTitle, "QirKa Online ", "QirKa Online ")         \
    X(rsKaRecord, "Record :", "Record :")                  \
    X(rsKaActive, "Aktiv", "Active")                       \
    X(rsKaInactive, "Inaktiv", "Inactive")                 \
    X(rsKaConnection, "Verbindung", "connection")          \
    X(rsKaConnections, "Verbindungen", "connections")      \
    X(rsKaServerError, "ServerSocket.OnClientError: Fehler ", "ServerSocket.OnClientError: error ")

#define QIR_QIRKA_DECLARE(Name, DEU, ENG) extern TResString Name;
QIR_QIRKA_ONLINE_TEXTS(QIR_QIRKA_DECLARE)
#undef QIR_QIRKA_DECLARE

namespace online_qirka {
// The program's table: its own rows and the frame's, German and English.
std::span<const language1v1::TLanguageRes> QirKaOnlineLanguageTable();
} // namespace online_qirka
