// Test driver: loads a measurement file as the viewer does, shows chosen
// channels over a time range and prints what the statistics window, the limit
// window, the integral dialog and the table window show, as one JSON object.
//
//   qir_viewer_probe FILE XMIN XMAX [--shown T1,T2,...] [--lang en|de|fr]
//
// FILE is read through the viewer's loader, with its settings file beside it
// when there is one. --shown shows the channels with these tags (the channel's
// index in the file) and hides the others; without it the load decides. The
// time axis is set to XMIN .. XMAX seconds. --lang picks the texts (default de).
// Exit 0 with the JSON on standard output; 1 when the file cannot be loaded,
// 2 for bad arguments.
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "viewer/DataBaseCalc.h"
#include "viewer/FileThread.h"
#include "viewer/ui/uCalcDlg.h"
#include "viewer/ui/uViewCalc.h"
#include "viewer/ui/uViewerTexts.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr, "qir_viewer_probe: %s\nusage: qir_viewer_probe FILE XMIN XMAX [--shown T1,T2,...] "
                         "[--lang en|de|fr]\n", why);
    return 2;
}

bool ParseDouble(const char* s, double& v) { return TryStrToFloat(s, v, TFormatSettings{}); }

bool ParseTags(const std::string& s, std::set<int>& tags)
{
    std::size_t p = 0;
    while (p <= s.size()) {
        std::size_t q = s.find(',', p);
        if (q == std::string::npos) q = s.size();
        const std::string t = s.substr(p, q - p);
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        if (t.empty() || *end != '\0' || v < 0) return false;
        tags.insert(static_cast<int>(v));
        p = q + 1;
    }
    return true;
}

QJsonArray RowsJson(const TCalcRows& rows)
{
    QJsonArray a;
    for (const TCalcRow& r : rows) {
        QJsonArray cells;
        for (const std::string& c : r) cells.append(QString::fromStdString(c));
        a.append(cells);
    }
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    // arguments first: the application sets the locale, which changes how numbers read
    if (argc < 4) return Usage("FILE, XMIN and XMAX are needed");
    const std::string file = argv[1];
    double xmin, xmax;
    if (!ParseDouble(argv[2], xmin) || !ParseDouble(argv[3], xmax)) return Usage("XMIN and XMAX are numbers");
    bool bShown = false;
    std::set<int> tags;
    int language = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--shown" && i + 1 < argc) {
            bShown = true;
            if (!ParseTags(argv[++i], tags)) return Usage("--shown takes tags such as 0,2");
        } else if (a == "--lang" && i + 1 < argc) {
            const std::string l = argv[++i];
            if (l == "de") language = 0;
            else if (l == "en") language = 1;
            else if (l == "fr") language = 2;
            else return Usage("--lang is en, de or fr");
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeepClassicNumericLocale();
    ApplyLanguage(ViewerLanguageTable(), language);

    TDataBase db(nullptr, nullptr);
    FileLoadStart(db, file);
    int final = 0;
    std::string message;
    TFileThread::Load(
        db,
        [&](int Index, const std::string& sText) {
            if (Index < 0) final = Index;
            if (Index == faNOT_OPENED || Index == faERROR || Index == faDEFECT || Index == faMEMORY)
                message = sText;
        },
        [] { return false; });
    if (final != faCOMPLETE) {
        std::fprintf(stderr, "qir_viewer_probe: %s cannot be loaded (answer %d) %s\n", file.c_str(), final,
                     message.c_str());
        return 1;
    }
    FileLoadComplete(db, ".qis", "");

    if (bShown) {
        for (int k = 0; k < db.Curve_Count(); ++k) {
            const bool show = tags.count(db.Chart().Series[k]->nTag) > 0;
            if (!show) db.Curve_AxisSet(k, 0);
            else if (db.Curve_AxisGet(k) == 0) db.Curve_AxisSet(k, 1);
        }
    }
    db.Axis_MinMaxSet(0, xmin, xmax);

    QJsonObject out;
    TfrmViewCalc calc;
    calc.DataBase = &db;
    calc.ReCalc();
    out["statistics_window_rows"] = RowsJson(calc.Rows());
    TfrmViewLimit limit;
    limit.DataBase = &db;
    limit.ReCalc();
    out["limit_window_rows"] = RowsJson(limit.Rows());

    QJsonArray integral;
    TfrmCalcDlg dlg;
    if (dlg.Prepare(db, {}, false)) {
        for (int i = 0; i < dlg.CurveList()->count(); ++i) {
            dlg.CurveList()->setCurrentRow(i);
            dlg.Button1Click();
            const int curve = dlg.CurveList()->item(i)->data(Qt::UserRole).toInt();
            QJsonObject o;
            o["tag"] = db.Chart().Series[curve]->nTag;
            o["text"] = dlg.ResultText();
            integral.append(o);
        }
    }
    out["integral"] = integral;

    // The table window's first rows from XMIN on: the time, then per shown
    // curve its value, null for an empty cell.
    QJsonArray table;
    db.Table_SetFirstRow(xmin);
    for (int row = 0; row < TDataBase::Table_GetMaxRows(); ++row) {
        QJsonArray values;
        for (int k = 0; k < db.Curve_Count(); ++k) {
            if (!db.Curve_IsActive(k)) continue;
            double v = 0;
            // the samples are Singles: their own digits, not those of the widening
            values.append(db.Table_GetCellValue(k, row, v) ? QJsonValue(QString::number(float(v), 'g', 7).toDouble())
                                                           : QJsonValue(QJsonValue::Null));
        }
        double t = 0;
        if (!db.Table_GetTimeValue(row, t)) break; // the end of the data
        table.append(QJsonArray{t, values});
    }
    out["table_rows"] = table;

    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    return 0;
}
