#pragma once
// Reading back the PDF files a test wrote, with poppler's pdftotext and pdfinfo
// (installed by scripts/setup); a test without them is skipped.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <string>

// Output of a poppler tool; empty when it fails.
inline std::string RunPopplerTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return "";
    return p.readAllStandardOutput().toStdString();
}

inline std::string PdfText(const std::string& pdf)
{
    return RunPopplerTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
}

inline int PdfPages(const std::string& pdf)
{
    const std::string info = RunPopplerTool("pdfinfo", {QString::fromStdString(pdf)});
    const auto i = info.find("Pages:");
    return i == std::string::npos ? -1 : std::stoi(info.substr(i + 6));
}

inline bool HavePoppler()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() && !QStandardPaths::findExecutable("pdfinfo").isEmpty();
}
