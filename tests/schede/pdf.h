// Reading a written sheet back as a teacher's PDF viewer would show it: its text through
// pdftotext (poppler-utils), its pages and fonts through pdfinfo and pdffonts, and the
// exercises and key lines parsed out of that text.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace pdf {

struct Uscita {
    int uscita = -1;
    QString out;
    QString err;
};

// Runs `programma` with `argomenti` (and `ambiente` when given) to its end.
inline Uscita esegui(const QString& programma, const QStringList& argomenti,
                     const std::optional<QProcessEnvironment>& ambiente = std::nullopt) {
    QProcess processo;
    if (ambiente)
        processo.setProcessEnvironment(*ambiente);
    processo.start(programma, argomenti);
    Uscita esito;
    if (!processo.waitForFinished(60000)) {
        processo.kill();
        processo.waitForFinished();
        return esito;
    }
    esito.uscita = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    esito.out = QString::fromUtf8(processo.readAllStandardOutput());
    esito.err = QString::fromUtf8(processo.readAllStandardError());
    return esito;
}

// True when poppler's tools are there to read a PDF with.
inline bool strumenti() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// The text of the PDF at `file`, page after page in reading order.
inline QString testo(const QString& file) {
    return esegui(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).out;
}

// What pdfinfo tells of `file`: "Pages:", "Page size:", ...
inline QString info(const QString& file) {
    return esegui(QStringLiteral("pdfinfo"), {file}).out;
}

// The fonts of `file`, one a line, as pdffonts lists them under its heading.
inline QStringList fonts(const QString& file) {
    QStringList righe = esegui(QStringLiteral("pdffonts"), {file}).out.split(QLatin1Char('\n'));
    righe.removeAll(QString());
    return righe.mid(2);
}

// A sheet read back: its exercises as "k. " lines (the text after the number) and the key's
// lines, each joined again where the width broke it.
struct Letta {
    std::vector<int> numeri;
    std::vector<std::string> esercizi;
    std::vector<int> numeriSoluzioni;
    std::vector<std::string> soluzioni;
};

inline Letta leggi(const QString& testo) {
    static const QRegularExpression numerata(QStringLiteral("^(\\d+)\\. (.+)$"));
    Letta letta;
    bool chiave = false;
    for (const QString& grezza : testo.split(QLatin1Char('\n'))) {
        const QString riga = grezza.trimmed();
        if (riga == QLatin1String("Soluzioni")) {
            chiave = true;
            continue;
        }
        const QRegularExpressionMatch m = numerata.match(riga);
        if (m.hasMatch()) {
            (chiave ? letta.numeriSoluzioni : letta.numeri).push_back(m.captured(1).toInt());
            (chiave ? letta.soluzioni : letta.esercizi).push_back(m.captured(2).toStdString());
        } else if (chiave && riga.startsWith(QLatin1String("= ")) && !letta.soluzioni.empty()) {
            letta.soluzioni.back() += " " + riga.toStdString();
        }
    }
    return letta;
}

// The pieces of a key line between its " = ".
inline std::vector<std::string> passaggi(const std::string& soluzione) {
    std::vector<std::string> pezzi;
    std::size_t inizio = 0;
    for (std::size_t at; (at = soluzione.find(" = ", inizio)) != std::string::npos; inizio = at + 3)
        pezzi.push_back(soluzione.substr(inizio, at - inizio));
    pezzi.push_back(soluzione.substr(inizio));
    return pezzi;
}

} // namespace pdf
