/*
 * Expands the text list into handles that start out German and into a row table, handed out as a
 * span.
 */
#include "online/uOnlineTexts.h"

#define QIR_ONLINE_DEFINE(Name, DEU, ENG, FRA) TResString Name(DEU);
QIR_ONLINE_TEXTS(QIR_ONLINE_DEFINE)
#undef QIR_ONLINE_DEFINE

namespace {
// The row takes English before German, unlike the list.
#define QIR_ONLINE_ROW(Name, DEU, ENG, FRA) {&Name, ENG, DEU, FRA},
const TLanguageRes cRows[] = {QIR_ONLINE_TEXTS(QIR_ONLINE_ROW)};
#undef QIR_ONLINE_ROW
} // namespace

// cRows has static storage, so the span stays valid after the call.
std::span<const TLanguageRes> OnlineWindowLanguageRows() { return cRows; }
