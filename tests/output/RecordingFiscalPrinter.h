/*
 * Stands in for the three kinds of fiscal printer without any hardware. A test sets the answers on
 * the recorders held by RecordingPrinterMaker, hands the maker to the code it runs, and afterwards
 * reads the logs from the same objects. The Epson recorder gathers fields until a command is sent,
 * the Vmax one writes each call as a single text, and the Dascom one keeps the raw command bytes
 * apart from its port calls. Logs and scripted answers live as long as the recorder, so they add
 * up over several receipts in one test.
 */
#pragma once

#include "output/FiscalPrinter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <utility>

namespace quorbit::test {

// Fiscal printers that record every call with its arguments, one text a call
// ("AbrirPuerto(1)", "Epson:0A01|...") and answer from scripts, so that a test reads
// what a receipt sent and steers what the printer answers.

// Shows a text field of the Epson protocol readably: control characters as "<0A>".
inline QString Visible(const QString& text)
{
    // Only the tag is put in upper case, other characters keep theirs: the field 0A 30 becomes
    // "<0A>0", because 0x30 is the printable digit 0.
    QString out;
    for (const QChar c : text)
        out += c.unicode() < 0x20 ? QStringLiteral("<%1>").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper() : QString(c);
    return out;
}

class RecordingEpson : public EpsonFiscalPrinter {
public:
    QStringList calls;              // "setCommPort(0)", "openPort", and one entry per command sent
    QList<QStringList> commands;    // the fields of every command sent
    bool openAnswer = true;
    std::deque<QString> lastNifAnswers;  // field 1 after each 0A 30 command, in order
    int notReadyReads = 0;          // State reads that answer "busy" before the first "ready"
    int readyForCommands = -1;      // when 0 or more: after that many commands the printer stops answering
    int readyTimeout = 100;         // ms, short so that a printer that never answers ends a test quickly

    void setCommPort(int v) override { calls << QStringLiteral("setCommPort(%1)").arg(v); }
    void setBaudRate(int v) override { calls << QStringLiteral("setBaudRate(%1)").arg(v); }
    void setProtocolType(int v) override { calls << QStringLiteral("setProtocolType(%1)").arg(v); }
    int readyTimeoutMs() const override { return readyTimeout; }
    int state() override
    {
        // This limit comes before the busy count, so once it is reached the reads no longer use up
        // notReadyReads. With readyForCommands at 2 the printer is ready for two commands and busy
        // from then on; with 0 it is busy from the start.
        if (readyForCommands >= 0 && commands.size() >= readyForCommands)
            return 0;
        // A count of 2 gives busy, busy, ready on three reads in a row.
        if (notReadyReads > 0) {
            --notReadyReads;
            return 0;
        }
        return 1;
    }
    bool openPort() override
    {
        calls << QStringLiteral("openPort");
        return openAnswer;
    }
    void closePort() override { calls << QStringLiteral("closePort"); }
    void addDataField(const QString& field) override { m_pending << field; }
    void sendCommand() override
    {
        // The fields are copied into the log before m_pending is cleared below, so the next
        // command starts with none. A command sent without fields is still logged, as an empty
        // list.
        commands << m_pending;
        calls << Visible(m_pending.join(QLatin1Char('|')));
        if (!m_pending.isEmpty() && m_pending.first() == QString(QChar(0x0A)) + QChar(0x30)) {
            // Each 0A 30 command replaces the previous answer. When the script has run out, the
            // answer stays empty; other commands leave the last answer readable.
            m_answer.clear();
            if (!lastNifAnswers.empty()) {
                m_answer << lastNifAnswers.front();
                lastNifAnswers.pop_front();
            }
        }
        m_pending.clear();
    }
    // Fields are numbered from 1. A number outside the answer gives an empty text, since value()
    // falls back to a default.
    QString getExtraField(int number) override { return m_answer.value(number - 1); }

    // The commands whose first field is the word and code given ("0A02").
    QList<QStringList> commandsOf(char16_t word, char16_t code) const
    {
        QList<QStringList> found;
        // The first field must equal the two characters exactly; matches keep the order in which
        // they were sent.
        for (const QStringList& c : commands)
            if (!c.isEmpty() && c.first() == QString(QChar(word)) + QChar(code))
                found << c;
        return found;
    }

private:
    QStringList m_pending;
    QStringList m_answer;
};

// The int methods pass through record(), so a scripted failure is logged like a success.
// infComprobante_nif returns a text instead, and is logged without brackets.
class RecordingVmax : public VmaxFiscalPrinter {
public:
    QStringList calls;
    // The code applies to every call of that method until the entry is removed; a method not
    // listed answers 0.
    QHash<QString, int> failures;  // method name -> result code it answers
    QString nif;                   // infComprobante_nif

    int AbrirPuerto(int port) override { return record("AbrirPuerto", {QString::number(port)}); }
    int CerrarPuerto() override { return record("CerrarPuerto"); }
    int AbrirCFC(int copies, int type, int logo, const QString& branch, const QString& drawer, const QString& ncf,
                 const QString& customerName, const QString& taxId, const QString& referenceNcf) override
    {
        // An empty text keeps its place between two bars, so an argument's position in the log
        // does not shift.
        return record("AbrirCFC", {QString::number(copies), QString::number(type), QString::number(logo), branch,
                                   drawer, ncf, customerName, taxId, referenceNcf});
    }
    int ItemCF(int type, const QStringList& descriptions, const QString& description, qint64 quantity, qint64 price,
               int rate) override
    {
        // The descriptions are spread out one by one, so their number moves what follows: with two
        // of them the entry has seven parts, and quantity is the fifth. Quantity and price appear
        // as the integers passed, unscaled.
        QStringList args{QString::number(type)};
        args << descriptions << description << QString::number(quantity) << QString::number(price)
             << QString::number(rate);
        return record("ItemCF", args);
    }
    int SubtotalCF() override { return record("SubtotalCF"); }
    int InformacionPago() override { return record("InformacionPago"); }
    int InformacionComprobanteFiscal() override { return record("InformacionComprobanteFiscal"); }
    int PagoCF(int type, int form, qint64 amount, const QString& a, const QString& b, const QString& c) override
    {
        return record("PagoCF", {QString::number(type), QString::number(form), QString::number(amount), a, b, c});
    }
    int LineaComentario(const QString& line) override { return record("LineaComentario", {line}); }
    int AbrirGaveta(int kind) override { return record("AbrirGaveta", {QString::number(kind)}); }
    int CerrarCF() override { return record("CerrarCF"); }
    int CancelarCF() override { return record("CancelarCF"); }
    int AbrirDNF() override { return record("AbrirDNF"); }
    int LineaDNF(const QString& line) override { return record("LineaDNF", {line}); }
    int CerrarDNF() override { return record("CerrarDNF"); }
    QString infComprobante_nif() override
    {
        calls << QStringLiteral("infComprobante_nif");
        return nif;
    }

private:
    int record(const char* name, const QStringList& args = {})
    {
        const QString method = QString::fromLatin1(name);
        calls << method + QLatin1Char('(') + args.join(QLatin1Char('|')) + QLatin1Char(')');
        return failures.value(method, 0);
    }
};

class RecordingDascom : public DascomFiscalPrinter {
public:
    bool present = true;
    QStringList entryPoints{QStringLiteral("SendCmd"), QStringLiteral("OpenFpctrl"), QStringLiteral("CloseFpctrl")};
    bool openAnswer = true;
    bool closeAnswer = true;
    QStringList calls;
    QList<QByteArray> sent;  // every SendCmd command as sent
    // An entry {2, {1, 5}} makes the third command answer status 1 and error 5; commands without
    // an entry answer 0 and 0.
    QHash<int, std::pair<int, int>> answers;  // command number (from 0) -> the status and error it answers

    bool loaded() const override { return present; }
    bool hasEntryPoint(const char* name) const override { return entryPoints.contains(QString::fromLatin1(name)); }
    bool OpenFpctrl(const QByteArray& port) override
    {
        calls << QStringLiteral("OpenFpctrl(%1)").arg(QString::fromLatin1(port));
        return openAnswer;
    }
    bool CloseFpctrl() override
    {
        calls << QStringLiteral("CloseFpctrl");
        return closeAnswer;
    }
    void SendCmd(int& status, int& error, const QByteArray& command) override
    {
        // The number of commands sent so far is the index of this one, so the lookup must come
        // before the append below.
        const std::pair<int, int> answer = answers.value(int(sent.size()), {0, 0});
        status = answer.first;
        error = answer.second;
        sent << command;
    }
};

// Hands out the same recorder on every request, so a test can script it beforehand and still read
// it after the code under test has let go of its pointer. made keeps the order of the requests,
// repeats included.
class RecordingPrinterMaker : public FiscalPrinterMaker {
public:
    std::shared_ptr<RecordingEpson> epson = std::make_shared<RecordingEpson>();
    std::shared_ptr<RecordingVmax> vmax = std::make_shared<RecordingVmax>();
    std::shared_ptr<RecordingDascom> dascom = std::make_shared<RecordingDascom>();
    QStringList made;

    std::shared_ptr<EpsonFiscalPrinter> makeEpson() override
    {
        made << QStringLiteral("Epson");
        return epson;
    }
    std::shared_ptr<VmaxFiscalPrinter> makeVmax() override
    {
        made << QStringLiteral("Vmax");
        return vmax;
    }
    std::shared_ptr<DascomFiscalPrinter> loadDascom() override
    {
        made << QStringLiteral("Dascom");
        return dascom;
    }
};

}  // namespace quorbit::test
