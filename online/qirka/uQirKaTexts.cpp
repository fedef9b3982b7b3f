/*
 * Expands one macro list twice, into the text objects and their table rows, so both stay in step.
 */
#include "online/qirka/uQirKaTexts.h"

#include <vector>

#include "online/uOnlineTexts.h"

#define QIR_QIRKA_DEFINE(Name, DEU, ENG) TResString Name(DEU);
QIR_QIRKA_ONLINE_TEXTS(QIR_QIRKA_DEFINE)
#undef QIR_QIRKA_DEFINE

namespace online_qirka {

std::span<const language1v1::TLanguageRes> QirKaOnlineLanguageTable()
{
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const std::vector<language1v1::TLanguageRes> table = [] {
        std::vector<language1v1::TLanguageRes> t{
#define QIR_QIRKA_ROW(Name, DEU, ENG) {&Name, DEU, ENG},
            QIR_QIRKA_ONLINE_TEXTS(QIR_QIRKA_ROW)
#undef QIR_QIRKA_ROW
        };
        for (const TLanguageRes& r : OnlineWindowLanguageRows()) t.push_back({r.PTR, r.DEU, r.ENG});
        return t;
    }();
    return table;
}

} // namespace online_qirka
